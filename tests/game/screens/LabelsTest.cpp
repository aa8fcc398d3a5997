// The small screen components: the pulsing opacity, the attempts label, the best-score label,
// the leaderboard look on Android, and the sample item managers without templates of their own.
#include "tests/game/ScreenDriver.h"

#include "engine/ui/Button.h"
#include "framework/gui/GUIItem.h"
#include "game/screens/CounterScreen.h"
#include "game/screens/MyHomeScreenManager.h"
#include "game/screens/MyPingPongValue.h"
#include "game/screens/SampleScreens.h"

namespace screentest {
namespace {

// Forty frames cover a whole cycle and a bit more: 16 down, 16 up, then 8 into the second fall, so
// both turning points are sampled.
TEST_F(ScreensTest, PingPongOpacityFallsToTheMinimumAndRisesAgainByTheStepPerFrame) {
    GameObject* g = e().createGameObject("Glow");
    auto* image = g->addComponent<engine::Image>();
    // The opacity starts at maxAlpha, so the first move is downwards; the colour channels get
    // values of their own so that a change to them would show below.
    image->color = {0.3f, 0.4f, 0.5f, 1.0f};
    auto* pulse = g->addComponent<gd::MyPingPongValue>();
    pulse->minAlpha = 0.2f;
    pulse->maxAlpha = 1.0f;
    pulse->changeSpeed = 0.05f;
    std::vector<float> alphas;
    for (int i = 0; i < 40; ++i) {
        ctx.step(1);
        alphas.push_back(image->color.a);
    }
    // Down from 1 by 0.05 a frame: 16 frames to 0.2, then up again.
    EXPECT_NEAR(0.95f, alphas[0], 1e-5f);
    // alphas[i] is read after frame i + 1, so index 15 holds 1 - 16 * 0.05 = 0.2 and index 31
    // holds 0.2 + 16 * 0.05 = 1.
    EXPECT_NEAR(0.2f, alphas[15], 1e-5f);
    EXPECT_NEAR(0.25f, alphas[16], 1e-5f);
    EXPECT_NEAR(1.0f, alphas[31], 1e-5f);
    EXPECT_NEAR(0.95f, alphas[32], 1e-5f);
    // The turning points get no exception: no frame may jump further than one step or leave the
    // range. The tolerance absorbs the rounding that repeated additions of 0.05 build up.
    for (std::size_t i = 1; i < alphas.size(); ++i) {
        EXPECT_LE(std::fabs(alphas[i] - alphas[i - 1]), 0.05f + 1e-5f);
        EXPECT_GE(alphas[i], 0.2f - 1e-5f);
        EXPECT_LE(alphas[i], 1.0f + 1e-5f);
    }
    EXPECT_FLOAT_EQ(0.3f, image->color.r) << "only the opacity moves";
    EXPECT_FLOAT_EQ(0.5f, image->color.b);
}

TEST_F(ScreensTest, AttemptsLabelsShowTheStoredCount) {
    GameObject* g = e().createGameObject("Attempts");
    auto* own = g->addComponent<engine::Text>();
    auto* second = e().createGameObject("Second")->addComponent<engine::Text>();
    g->addComponent<gd::AttemptsManager>()->secondText = second;
    ctx.step(1);
    EXPECT_EQ("0", own->text) << "absent: 0";
    EXPECT_EQ("0", second->text);
    // Changed after the labels have already been shown once, so the next frame must read the
    // stored count again.
    engine::Preferences::setInt("Attempts", 7);
    ctx.step(1);
    EXPECT_EQ("7", own->text);
    EXPECT_EQ("7", second->text);
}

TEST_F(ScreensTest, HighScoreLabelShowsTheBestScoreOnlyWhenAsked) {
    engine::Preferences::setInt("DB_BestScore", 12450);
    for (bool asked : {true, false}) {
        GameObject* g = e().createGameObject("Best");
        // Kept inactive while the flag and the placeholder are set. The text is checked right
        // after activation with no frame stepped, so the label has to be filled by then; when not
        // asked, the "-" must survive.
        g->setActive(false);
        auto* text = g->addComponent<engine::Text>();
        text->text = "-";
        g->addComponent<gd::MyHighScore>()->_getHighScore = asked;
        g->setActive(true);
        EXPECT_EQ(asked ? "12450" : "-", text->text);
    }
}

TEST_F(ScreensTest, OnAndroidTheLeaderboardButtonTakesTheScoreManagersPictures) {
    loadGame();
    EXPECT_EQ("btn_leaderboard", shownTextureName("StatsButton"));
    auto* score = gd::ScoreManager::instance.get();
    ASSERT_NE(nullptr, score);
    ASSERT_TRUE(score->_NormalAndroidGameCenterTexture);
    score->_IsAndroid = true;
    // Four pixels of four bytes each make the 16 bytes; the name set next is what shownTextureName
    // can tell the picture by.
    auto board = std::make_shared<engine::Texture>(2, 2, std::vector<std::uint8_t>(16, 255));
    board->setName("android_board");
    score->_NormalAndroidGameCenterTexture = board;
    show("MyMainPage");
    EXPECT_EQ("android_board", shownTextureName("StatsButton"));
    // Within its own initializer the name already means the new local variable, so the helper of
    // the same name is reached through this.
    auto* button = this->button("StatsButton")->getComponent<engine::Button>();
    ASSERT_NE(nullptr, button);
    EXPECT_EQ(score->_PressedAndroidGameCenterTexture, button->pressedTexture);
}

// The sample managers that have no template: each screen is built here with its items and
// reached through a screen manager holding the sample templates.
class SampleManagerTest : public ScreensTest {
protected:
    // Manager and managerType must name the same class: the string goes into the template, and the
    // cast at the end checks what was built from it. Each call adds another canvas and points
    // manager at the newest screen manager.
    template <class Manager>
    void showSample(const char* managerType) {
        GameObject* canvas = e().createGameObject("Canvas");
        GameObject* holder = e().createGameObject("ScreenManager");
        holder->transform().setParent(&canvas->transform());
        // Inactive until the template array is filled, so that the manager does not start without
        // its screens.
        holder->setActive(false);
        manager = holder->addComponent<gd::ScreenManager>();
        nlohmann::json item = {{"components",
                                {{{"type", "Image"}},
                                 {{"type", "GUIItemButton"}, {"_guiItemsManager", "."}},
                                 {{"type", "MenuItemAnim"}, {"_InitialStartDelay", 0}, {"_actionType", "EaseNone"}}}}};
        nlohmann::json sample = {{"components", {{{"type", managerType}}}}, {"children", nlohmann::json::array()}};
        for (const char* name : {"MenuItem1", "MenuItem2", "PauseButton"}) {
            nlohmann::json i = item;
            i["name"] = name;
            sample["children"].push_back(i);
        }
        // The sample comes first because the test expects the first entry to be the one on show;
        // the other two are the destinations.
        manager->_GUIItmManagerArr = {engine::Layout::parseTemplate(sample, "Sample"),
                                      engine::Layout::loadTemplate("GUI_HomeScreen"),
                                      engine::Layout::loadTemplate("GUI_PauseScreen")};
        holder->setActive(true);
        ctx.step(3);
        ASSERT_EQ("Sample(Clone)", current());
        ASSERT_NE(nullptr, dynamic_cast<Manager*>(manager->mcurGUIItemsManager.get()));
    }
    std::string current() const {
        auto* m = manager->mcurGUIItemsManager.get();
        return m ? m->gameObject().name() : "(none)";
    }
    // Calls the handler directly instead of pressing through the canvas. itemName must be a child
    // of the screen now showing.
    void select(const char* itemName) {
        gd::GUIItemsManager* m = manager->mcurGUIItemsManager.get();
        m->OnSelectedEvent(m->transform().find(itemName)->gameObject().getComponent<gd::GUIItem>());
        ctx.step(1);
    }
    // Not owned; null until showSample has run, which must therefore come before current() and
    // select().
    gd::ScreenManager* manager = nullptr;
};

TEST_F(SampleManagerTest, AlphaBackgroundLeadsToTheSampleScreens) {
    showSample<gd::MyAlphaBg>("MyAlphaBg");
    select("MenuItem2");
    EXPECT_EQ("GUI_PauseScreen(Clone)", current());
    // The first selection left the sample, so it is built afresh for the second item.
    showSample<gd::MyAlphaBg>("MyAlphaBg");
    select("MenuItem1");
    EXPECT_EQ("GUI_HomeScreen(Clone)", current());
}

TEST_F(SampleManagerTest, CreditsReactToNothing) {
    showSample<gd::MyCreditsScreen>("MyCreditsScreen");
    for (const char* item : {"MenuItem1", "MenuItem2", "PauseButton"}) select(item);
    EXPECT_EQ("Sample(Clone)", current());
}

TEST_F(SampleManagerTest, TheSampleInGameScreenGoesHomeFromItsPauseButton) {
    showSample<gd::TilaScreenGUIItemsManager>("TilaScreenGUIItemsManager");
    select("MenuItem1");
    EXPECT_EQ("Sample(Clone)", current());
    select("PauseButton");
    EXPECT_EQ("GUI_HomeScreen(Clone)", current());
}

} // namespace
} // namespace screentest
