// The screen manager: the first screen at start, replacement by name under "Canvas" (old
// instance destroyed at the end of the frame), unknown names, templates without a manager,
// closing with exit animations, and the example screen template beside these tests.
#include "GUIBuilders.h"

#include <fstream>

#include "engine/ui/Button.h"

using namespace guitest;
using engine::GameObject;
using State = gd::eGUI_ITEMS_MANAGER_STATE;

namespace {

// A one-item screen whose item enters and exits in 0.125 s with no delay.
nlohmann::json smallScreen(const std::string& managerType = "RecordingScreen") {
    nlohmann::json item = {{"name", "Item"},
                           {"position", {0.5, 0.5, 0}},
                           {"scale", {0.2, 0.1, 1}},
                           {"components",
                            {{{"type", "Image"}},
                             {{"type", "GUIItemImage"}, {"_guiItemsManager", "."}},
                             {{"type", "MenuItemAnim"},
                              {"_InitialStartDelay", 0},
                              {"_InitialExitDelay", 0},
                              {"_duration", 0.125},
                              {"_StartPos", {0.5, 0.5, 0}},
                              {"_EndPos", {0.5, 0.5, 0}},
                              {"_StartScale", {0.2, 0.1}},
                              {"_EndScale", {0.2, 0.1}}}}}};
    if (managerType.empty()) item["components"][1].erase("_guiItemsManager");
    nlohmann::json root = {{"children", {item}}};
    if (!managerType.empty()) root["components"] = {{{"type", managerType}}};
    return root;
}

class ScreenManagerTest : public GUIFixture {
protected:
    GameObject* canvas = e.createGameObject("Canvas");
    GameObject* smObject = e.createGameObject("ScreenManager");
    gd::ScreenManager* sm = smObject->addComponent<gd::ScreenManager>();

    ScreenManagerTest() {
        sm->_GUIItmManagerArr = {engine::Layout::parseTemplate(smallScreen(), "MyMainPage"),
                                 engine::Layout::parseTemplate(smallScreen(), "PauseScreen"), engine::Template(),
                                 engine::Layout::parseTemplate(smallScreen(""), "NoManager")};
    }
    RecordingScreen* current() const { return dynamic_cast<RecordingScreen*>(sm->mcurGUIItemsManager.get()); }
};

TEST_F(ScreenManagerTest, StartShowsTheFirstScreenAndAsksForSixtyFrames) {
    ctx.step();
    RecordingScreen* s = current();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->gameObject().name(), "MyMainPage(Clone)");
    EXPECT_EQ(s->transform().parent(), &canvas->transform());
    EXPECT_EQ(s->_screenManager.get(), sm);
    EXPECT_EQ(engine::Application::targetFrameRate(), 60);
    EXPECT_EQ(sm->mStrNextScreenToLoad, "MyMainPage");
    EXPECT_EQ(s->State(), State::Enter); // Init ran before the first frame's updates
    ctx.step(10);
    EXPECT_EQ(s->State(), State::Settled);
}

// A request from a handler inside a frame: both instances exist for the rest of that frame,
// the old one is gone after it, and the new one is named "(Clone)" under "Canvas".
TEST_F(ScreenManagerTest, LoadScreenReplacesTheCurrentScreen) {
    ctx.step(10);
    RecordingScreen* home = current();
    ASSERT_EQ(home->State(), State::Settled);
    bool bothDuringFrame = false;
    // Replaces the screen from inside a frame, as a click handler does.
    struct Loader : engine::Component {
        gd::ScreenManager* sm = nullptr;
        bool* both = nullptr;
        void update() override {
            if (!sm) return;
            sm->LoadScreen("PauseScreen");
            *both = GameObject::find("MyMainPage(Clone)") && GameObject::find("PauseScreen(Clone)");
            sm = nullptr;
        }
    };
    auto* loader = e.createGameObject("Loader")->addComponent<Loader>();
    loader->sm = sm;
    loader->both = &bothDuringFrame;
    ctx.step();
    EXPECT_TRUE(bothDuringFrame);
    EXPECT_EQ(GameObject::find("MyMainPage(Clone)"), nullptr);
    RecordingScreen* pause = current();
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->gameObject().name(), "PauseScreen(Clone)");
    EXPECT_EQ(pause->transform().parent(), &canvas->transform());
    // A screen change runs no exit.
    const std::vector<std::string> notes = events();
    EXPECT_EQ(std::count(notes.begin(), notes.end(), "exited"), 0);
}

TEST_F(ScreenManagerTest, SameNameGivesAFreshInstanceAndTwoRequestsKeepTheLast) {
    ctx.step(10);
    RecordingScreen* first = current();
    sm->LoadScreen("MyMainPage");
    RecordingScreen* fresh = current();
    EXPECT_NE(fresh, first);
    ctx.step();
    EXPECT_EQ(fresh->State(), State::Enter);
    ctx.step(10);
    EXPECT_EQ(fresh->State(), State::Settled);

    sm->LoadScreen("PauseScreen");
    sm->LoadScreen("MyMainPage");
    ctx.step();
    EXPECT_EQ(ctx.count("PauseScreen(Clone)"), 0);
    EXPECT_EQ(ctx.count("MyMainPage(Clone)"), 1);
    EXPECT_EQ(current()->gameObject().name(), "MyMainPage(Clone)");
}

TEST_F(ScreenManagerTest, UnknownOrEmptyNameKeepsTheCurrentScreen) {
    ctx.step();
    RecordingScreen* home = current();
    for (const char* name : {"NoSuchScreen", "", "mymainpage"}) {
        engine::LogCapture cap;
        sm->LoadScreen(name);
        EXPECT_EQ(current(), home);
        EXPECT_EQ(sm->mStrNextScreenToLoad, name);
        EXPECT_TRUE(cap.contains("ScreenManager 'ScreenManager': no screen template named '" + std::string(name) +
                                 "'; the current screen stays"));
    }
    ctx.step();
    EXPECT_FALSE(home->destroyPending());
}

TEST_F(ScreenManagerTest, TemplateWithoutManagerIsNotShown) {
    ctx.step();
    engine::LogCapture cap;
    sm->LoadScreen("NoManager");
    EXPECT_TRUE(
        cap.contains("ScreenManager 'ScreenManager': screen template 'NoManager' has no GUIItemsManager on its root; "
                     "it cannot be shown"));
    EXPECT_FALSE(sm->mcurGUIItemsManager);
    ctx.step();
    EXPECT_EQ(ctx.count("NoManager(Clone)"), 0);
    sm->LoadScreen("PauseScreen"); // the manager still works
    EXPECT_EQ(current()->gameObject().name(), "PauseScreen(Clone)");
}

TEST_F(ScreenManagerTest, WithoutCanvasTheScreenGoesToTheRoot) {
    engine::destroy(canvas);
    ctx.step(); // start: MyMainPage under the canvas, which is destroyed with it
    engine::LogCapture cap;
    sm->LoadScreen("PauseScreen");
    ASSERT_NE(current(), nullptr);
    EXPECT_EQ(current()->transform().parent(), nullptr);
    EXPECT_TRUE(cap.containsPart("no scene object named 'Canvas'"));
}

// Closing a settled screen: its exits run, then the screen and the manager are removed and
// the caller is told once.
TEST_F(ScreenManagerTest, CloseRunsTheExitThenRemovesEverything) {
    ctx.step(10);
    RecordingScreen* s = current();
    ASSERT_EQ(s->State(), State::Settled);
    int told = 0;
    sm->onScreenExitComplete = [&] { ++told; };
    sm->closeScreenManager();
    EXPECT_EQ(s->State(), State::Exiting);
    ctx.step(3);
    EXPECT_EQ(told, 0);
    ctx.step(10);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(events(), (std::vector<std::string>{"entered", "exited"}));
    EXPECT_EQ(GameObject::find("MyMainPage(Clone)"), nullptr);
    EXPECT_EQ(GameObject::find("ScreenManager"), nullptr);
}

// Closing while the screen is still entering completes as soon as the exit reports catch up
// (here: no entry report yet, so the first exit report completes it).
TEST_F(ScreenManagerTest, CloseMidEntry) {
    ctx.step();
    RecordingScreen* s = current();
    ASSERT_EQ(s->numberOfActiveItems, 0);
    int told = 0;
    sm->onScreenExitComplete = [&] { ++told; };
    sm->closeScreenManager();
    ctx.step(20);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(events(), (std::vector<std::string>{"exited"}));
    EXPECT_EQ(GameObject::find("ScreenManager"), nullptr);
}

// With no screen shown there is nothing to exit: the manager is removed at once.
TEST_F(ScreenManagerTest, CloseWithoutScreenRemovesTheManagerAtOnce) {
    sm->_GUIItmManagerArr.clear();
    ctx.step();
    int told = 0;
    sm->onScreenExitComplete = [&] { ++told; };
    sm->closeScreenManager();
    EXPECT_EQ(told, 1);
    ctx.step();
    EXPECT_EQ(GameObject::find("ScreenManager"), nullptr);
}

TEST_F(ScreenManagerTest, EmptyFirstTemplateShowsNothing) {
    sm->_GUIItmManagerArr.insert(sm->_GUIItmManagerArr.begin(), engine::Template());
    engine::LogCapture cap;
    ctx.step();
    EXPECT_FALSE(sm->mcurGUIItemsManager);
    EXPECT_TRUE(cap.contains("ScreenManager 'ScreenManager': the first screen template is empty; no screen shown"));
    EXPECT_EQ(engine::Application::targetFrameRate(), 60);
}

// The example template: it loads, settles within 0.5 s at 60 frames per second, and presses
// on its buttons reach the manager with the pressed item (the toggle renamed first).
TEST_F(ScreenManagerTest, ExampleScreenSettlesQuicklyAndTakesPresses) {
    for (const char* name :
         {"btn_play", "btn_play_disabled", "btn_play_pressed", "btn_sound_on", "btn_sound_off", "btn_help_on"})
        putTexture(name);
    auto textMaterial = std::make_shared<engine::Material>();
    textMaterial->setName("menu_text");
    engine::Assets::put(typeid(engine::Material), textMaterial);
    std::ifstream file(std::string(GD_GUI_TEST_DIR) + "/ExampleScreen.json");
    ASSERT_TRUE(file.good());
    const nlohmann::json doc = nlohmann::json::parse(file);
    sm->_GUIItmManagerArr = {engine::Layout::parseTemplate(doc, "ExampleScreen")};
    const float dt = 1.0f / 60.0f;
    ctx.step(1, dt);
    RecordingScreen* s = current();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->_menuItems.size(), 4u);
    int settledFrame = 0;
    for (int i = 0; i < 60 && !settledFrame; ++i) {
        ctx.step(1, dt);
        if (s->State() == State::Settled) settledFrame = engine::Time::frameCount();
    }
    ASSERT_GT(settledFrame, 0);
    EXPECT_LE(settledFrame * dt, 0.5f);
    EXPECT_EQ(textMaterial->color, (engine::Color{1, 1, 1, 1}));
    GameObject* play = GameObject::find("PlayButton");
    ASSERT_NE(play, nullptr);
    EXPECT_NEAR(play->transform().position().y, 0.45f, 1e-5f);

    RecordingScreen::log.clear();
    auto click = [&](engine::Vector2 pixel) {
        engine::Input::injectPointer(engine::PointerPhase::Down, pixel);
        ctx.step(1, dt);
        engine::Input::injectPointer(engine::PointerPhase::Up, pixel);
        ctx.step(1, dt);
    };
    click({400, 270}); // PlayButton at (0.5, 0.45)
    click({640, 90});  // SoundButton at (0.8, 0.15)
    click({160, 90});  // HelpButton at (0.2, 0.15)
    EXPECT_EQ(events(),
              (std::vector<std::string>{"selected PlayButton", "selected SoundButtonMuted", "selected HelpButton"}));

    // Closing: PlayButton and SoundButton exit; Title and HelpButton have no exit and are
    // stopped, so the two exit reports complete it.
    sm->closeScreenManager();
    ctx.step(40, dt);
    EXPECT_EQ(events().back(), "exited");
    EXPECT_EQ(GameObject::find("ExampleScreen(Clone)"), nullptr);
}

} // namespace

namespace {

// A screen template with a child that has no animation, or with no children at all, loads and,
// shown, settles and takes presses.
TEST_F(ScreenManagerTest, ScreensWithoutAnimatedItemsSettleWhenShown) {
    nlohmann::json plainChild = smallScreen();
    plainChild["children"].push_back({{"name", "Plain"}, {"components", {{{"type", "Image"}}}}});
    nlohmann::json empty = {{"components", {{{"type", "RecordingScreen"}}}}};
    sm->_GUIItmManagerArr.push_back(engine::Layout::parseTemplate(plainChild, "PlainChild"));
    sm->_GUIItmManagerArr.push_back(engine::Layout::parseTemplate(empty, "Empty"));
    ctx.step();
    for (const char* name : {"PlainChild", "Empty"}) {
        SCOPED_TRACE(name);
        sm->LoadScreen(name);
        ASSERT_NE(current(), nullptr);
        EXPECT_TRUE(ctx.stepUntil([&] { return current()->State() == gd::eGUI_ITEMS_MANAGER_STATE::Settled; }, 60));
    }
}

} // namespace
