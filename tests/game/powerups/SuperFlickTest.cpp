// The super flick: switching the inputs, the trail and the timer ring; the ring's "_Cutoff"
// over the duration; the stock with its icon, the 10 000-point grant, the double tap; game
// over, pause and resume; the revive screen and when it is offered.
#include "PowerUpBuilders.h"

#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/gui/ScreenManager.h"
#include "game/powerups/ReviveScript.h"
#include "game/powerups/TapForPowerUps.h"
#include "game/screens/MyInGameElements.h"
#include "tests/support/Fields.h"

using namespace putest;
using gd::SuperFlickManager;

namespace {

// Drives the super flick through its manager, the icons, the double tap and the revive screen, and
// checks that they agree on one state. The manager's isActive flag says whether a super flick is
// in force, and the ring's timer ends it. The stock of attempts is static, read and written
// without a manager, and InitializeGame brings the icons in line with it, so tests set the stock
// first. EnablePowerUp starts a super flick without taking an attempt; the icon and the double tap
// are the ways in that spend one.
class SuperFlickTest : public PowerUpTest {
protected:
    SuperFlickTest() {
        powerUps();
        ctx.step();
    }
    // The fallback of -1 lies outside the ring's range of 0 to 1, so a missing property cannot
    // pass for a full or an empty ring.
    float cutoff() const { return bar->lifeBar->material().getFloat("_Cutoff", -1.0f); }
    std::string stockText() const {
        // The second entry of the icon list carries the label with the count; at() throws if the
        // list is shorter.
        return superFlick->_attemptsIcons.at(1)->getComponentInChildren<engine::Text>(true)->text;
    }
    // The pixel at the centre of the attempt icon.
    Vector2 iconPixel() const {
        // The first entry is the one that takes presses, and its centre is read from the laid-out
        // canvas, so a frame must have run since the icon was shown.
        auto* image = superFlick->_attemptsIcons.at(0)->getComponent<engine::Image>();
        engine::Rect r = image->screenRect();
        return {r.x + r.width / 2, r.y + r.height / 2};
    }
    void tap(Vector2 at) {
        ctx.press(at);
        ctx.release(at);
    }
    // Steps until the super flick ends (at most `limit` frames); returns the frames stepped.
    int runUntilEnd(int limit = 2000) {
        int n = 0;
        // Returns 0 when no super flick is in force. A result equal to the limit means it did not
        // end; 2000 frames are 40 s.
        while (superFlick->isActive && n < limit) {
            ctx.step();
            ++n;
        }
        return n;
    }
};

// ---------------------------------------------------------------- switching

TEST_F(SuperFlickTest, StartAndEndSwitchInputsTrailAndRing) {
    ASSERT_FALSE(superInput->enabled()); // the layout keeps it off
    superFlick->EnablePowerUp();
    EXPECT_TRUE(superFlick->isActive);
    EXPECT_TRUE(superInput->enabled());
    EXPECT_FALSE(normalFlick->enabled());
    // The trail's texture is the visible sign of which input is in use.
    EXPECT_EQ(trailRenderer->material().mainTexture, trail->_powerUpTrail);
    EXPECT_EQ(bar->transform().position(), (Vector3{6.44f, 1.35f, 12.0f}));
    EXPECT_TRUE(bar->display);
    EXPECT_EQ(superFlick->sessionAttempt, 1);

    superFlick->EnablePowerUp(); // in force already: nothing
    // A second start must not count as another attempt of the session.
    EXPECT_EQ(superFlick->sessionAttempt, 1);

    superFlick->DisablePowerUp();
    EXPECT_FALSE(superFlick->isActive);
    EXPECT_FALSE(superInput->enabled());
    EXPECT_TRUE(normalFlick->enabled());
    EXPECT_EQ(trailRenderer->material().mainTexture, trail->_defaultTrail);
    // Parked at z -100, the ring is behind the camera, which stands at z -10 and looks along +z.
    EXPECT_EQ(bar->transform().position(), (Vector3{0, 0, -100}));
}

TEST_F(SuperFlickTest, TheRingRunsFromFullToEmptyOverItsDurationThenStops) {
    // Without this property on the material, the readings below would say nothing about the ring.
    ASSERT_TRUE(bar->lifeBar->sharedMaterial()->hasFloat("_Cutoff"));
    const float total = bar->_fTotalDuration;
    ASSERT_GT(total, 1.0f);
    superFlick->EnablePowerUp();
    EXPECT_EQ(cutoff(), 1.0f);
    float previous = 1.0f;
    float elapsed = 0.0f;
    while (superFlick->isActive) {
        ctx.step();
        elapsed += kDt;
        ASSERT_LE(cutoff(), previous);
        // In the frame that ends the super flick the ring is already reset to its final value, so
        // the formula is checked just while it is in force.
        if (superFlick->isActive) {
            // The cutoff is the share of time left: 2.5 s into a total of 10 s it would be 0.75.
            EXPECT_NEAR(cutoff(), 1.0f - bar->mfCurrentDuration / total, 1e-5f);
        }
        previous = cutoff();
        // Ends the loop with a failure if the timer stalls.
        ASSERT_LT(elapsed, total + 1.0f) << "the super flick never ended";
    }
    // The end may come up to one frame early or late, as time advances in steps of 0.02 s.
    EXPECT_NEAR(elapsed, total, kDt);
    // Exactly 0, although the last step can overshoot the total.
    EXPECT_EQ(cutoff(), 0.0f);
    EXPECT_TRUE(normalFlick->enabled());
    EXPECT_EQ(bar->transform().position(), (Vector3{0, 0, -100}));
    // Stopped: further frames change nothing.
    const float at = bar->mfCurrentDuration;
    ctx.step(20);
    EXPECT_EQ(bar->mfCurrentDuration, at);
    EXPECT_FALSE(bar->display);
}

TEST_F(SuperFlickTest, APauseKeepsTheRemainingTime) {
    superFlick->EnablePowerUp();
    ctx.step(100); // 2 s
    // mfCurrentDuration counts up from the start, so the time left is the total minus this value.
    const float before = bar->mfCurrentDuration;
    status->OnGamePause();
    // 6 s of paused frames, none of which may reach the timer.
    ctx.step(300);
    EXPECT_EQ(bar->mfCurrentDuration, before);
    EXPECT_TRUE(superFlick->isActive);
    status->OnGameResume();
    const int frames = runUntilEnd();
    // Only the part not yet used before the pause is played, give or take two frames.
    EXPECT_NEAR(frames * kDt, bar->_fTotalDuration - before, 2 * kDt);
}

// ---------------------------------------------------------------- stock and icons

TEST_F(SuperFlickTest, IconPressWithOneAttemptUsesItAndTheIconsStayHiddenAfterwards) {
    // The stock has to be set before InitializeGame, which shows the icons and writes the label
    // from it.
    SuperFlickManager::setStock(1);
    status->InitializeGame();
    ASSERT_TRUE(iconsShown());
    EXPECT_EQ(stockText(), "1");
    ctx.step(); // the canvas is laid out
    tap(iconPixel());
    // The attempt is taken when the super flick starts, not when it ends.
    EXPECT_EQ(SuperFlickManager::stock(), 0);
    EXPECT_TRUE(superFlick->isActive);
    EXPECT_FALSE(iconsShown());
    runUntilEnd();
    EXPECT_FALSE(superFlick->isActive);
    // With nothing left in stock, the end does not bring the icons back.
    EXPECT_FALSE(iconsShown());
}

TEST_F(SuperFlickTest, WithAttemptsLeftTheIconsComeBackWithTheNewStock) {
    SuperFlickManager::setStock(3);
    status->InitializeGame();
    ctx.step();
    tap(iconPixel());
    EXPECT_EQ(SuperFlickManager::stock(), 2);
    runUntilEnd();
    EXPECT_TRUE(iconsShown());
    EXPECT_EQ(stockText(), "2");
}

TEST_F(SuperFlickTest, TheIconIgnoresPressesWithoutStockOrDuringASuperFlick) {
    engine::GameObject* icon = superFlick->_attemptsIcons.at(0).get();
    auto* button = icon->getComponent<gd::PowerUpIconImanager>();
    // Calls the handler directly, since hidden icons could not be pressed through the pointer.
    button->powerButton(); // stock 0
    EXPECT_FALSE(superFlick->isActive);
    EXPECT_EQ(SuperFlickManager::stock(), 0);
    SuperFlickManager::setStock(2);
    superFlick->EnablePowerUp();
    button->powerButton();
    // Starting through EnablePowerUp took nothing from the stock, so 2 shows that the refused
    // press took nothing either.
    EXPECT_EQ(SuperFlickManager::stock(), 2);
}

TEST_F(SuperFlickTest, TenThousandPointsGrantAnAttempt) {
    status->InitializeGame();
    EXPECT_FALSE(iconsShown()); // stock 0
    // Writes the score field directly to stand just below the first threshold.
    gdtest::field<std::int32_t>(*score, "_currentScore") = 9950;
    score->AddScore(100, 50);
    // Both arguments are added: 9950 + 100 + 50 = 10100.
    EXPECT_EQ(score->GetScore(), 10100);
    // The threshold moves up by 10000 once passed, so the same points cannot grant twice.
    EXPECT_EQ(score->checkValue(), 20000.0f);
    EXPECT_EQ(SuperFlickManager::stock(), 1);
    EXPECT_TRUE(iconsShown());
    EXPECT_EQ(stockText(), "1");
}

TEST_F(SuperFlickTest, AGrantDuringASuperFlickShowsOnlyWhenItEnds) {
    SuperFlickManager::setStock(1);
    status->InitializeGame();
    ctx.step();
    tap(iconPixel());
    ASSERT_TRUE(superFlick->isActive);
    gdtest::field<std::int32_t>(*score, "_currentScore") = 9900;
    // Lands on exactly 10000, which is enough for the grant. The stock went from 1 to 0 with the
    // tap and is back at 1.
    score->AddScore(100, 0);
    EXPECT_EQ(SuperFlickManager::stock(), 1);
    // The grant must not bring the icons up in the middle of a super flick.
    EXPECT_FALSE(iconsShown());
    runUntilEnd();
    EXPECT_TRUE(iconsShown());
    EXPECT_EQ(stockText(), "1");
}

TEST_F(SuperFlickTest, PauseHidesTheIconsAndResumeShowsThem) {
    SuperFlickManager::setStock(2);
    status->InitializeGame();
    EXPECT_TRUE(iconsShown());
    status->OnGamePause();
    EXPECT_FALSE(iconsShown());
    status->OnGameResume();
    EXPECT_TRUE(iconsShown());
    status->RestartNow();
    EXPECT_TRUE(iconsShown());
}

TEST_F(SuperFlickTest, GameOverEndsASuperFlickAndLeavesTheIconsHidden) {
    SuperFlickManager::setStock(3);
    status->InitializeGame();
    superFlick->EnablePowerUp();
    ctx.step(50);
    status->OnGameOver();
    // No frame is stepped after OnGameOver, so all these changes happen within the call.
    EXPECT_EQ(status->currentState(), gd::GAMEOVER);
    EXPECT_FALSE(superFlick->isActive);
    EXPECT_FALSE(superInput->enabled());
    EXPECT_TRUE(normalFlick->enabled());
    EXPECT_FALSE(iconsShown());
    EXPECT_EQ(bar->transform().position(), (Vector3{0, 0, -100}));
    // The next game starts without the old ring running on.
    status->RestartNow();
    // 12 s of play, in which a timer left over from the last game would show.
    ctx.step(600);
    EXPECT_FALSE(superFlick->isActive);
    // The stock of 3 was not touched by EnablePowerUp, so the icons are back with the new game.
    EXPECT_TRUE(iconsShown());
}

// A stored stock of 0 or less (a negative one from an old or damaged store) hides the icons
// as soon as the power-ups start; a positive one leaves them as the scene has them, here shown.
class IconsAtStartTest : public PowerUpTest, public ::testing::WithParamInterface<int> {};

TEST_P(IconsAtStartTest, AreHiddenWhenTheStoredStockIsNotPositive) {
    // The stock is stored before the power-ups exist, because their start is what reads it; that
    // is why this fixture does not build them in its constructor.
    SuperFlickManager::setStock(GetParam());
    powerUps();
    // Shown beforehand, so that hidden icons afterwards can only come from the start code.
    for (auto& icon : superFlick->_attemptsIcons) icon->setActive(true);
    ctx.step();
    EXPECT_EQ(iconsShown(), GetParam() > 0);
}

INSTANTIATE_TEST_SUITE_P(Stocks, IconsAtStartTest, ::testing::Values(-3, -1, 0, 2));

// ---------------------------------------------------------------- double tap

struct TapCase {
    const char* label;
    int stock;
    int gapFrames; // frames between the first release and the second press
    bool swipes;   // the releases end swipes of 200 px instead of taps
    // Whether the second gesture is expected to start a super flick.
    bool starts;
};

class DoubleTapTest : public SuperFlickTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(DoubleTapTest, TwoQuickTapsStartASuperFlickWithAnAttempt) {
    const TapCase& c = GetParam();
    SuperFlickManager::setStock(c.stock);
    status->InitializeGame();
    const Vector2 at{600, 300};
    auto gesture = [&] {
        if (c.swipes)
            ctx.swipe(at, at + Vector2{200, 0}, 100.0f);
        else
            tap(at);
    };
    engine::LogCapture cap;
    gesture();
    // A gap of 0 steps no extra frame between the two gestures.
    ctx.step(c.gapFrames);
    gesture();
    ctx.step();
    EXPECT_EQ(superFlick->isActive, c.starts);
    // The message belongs to a start: with an empty stock two quick taps do not log it.
    EXPECT_EQ(cap.contains("DoubleClick Detected!!"), c.starts);
    // A refused gesture leaves the stock as it was; an accepted one takes exactly one attempt.
    EXPECT_EQ(SuperFlickManager::stock(), c.starts ? c.stock - 1 : c.stock);
}

// A gap of 3 frames (0.06 s) counts as a double tap and one of 12 (0.24 s) does not. The swipes
// follow each other with no gap, so it is their movement that rules them out and not the time.
INSTANTIATE_TEST_SUITE_P(Cases, DoubleTapTest,
                         ::testing::Values(TapCase{"quick", 2, 3, false, true}, TapCase{"tooSlow", 2, 12, false, false},
                                           TapCase{"noStock", 0, 3, false, false},
                                           TapCase{"swipeEnds", 2, 0, true, false}),
                         [](const auto& test) { return std::string(test.param.label); });

TEST_F(SuperFlickTest, TheDoubleTapIsOffWhileNotRunning) {
    SuperFlickManager::setStock(2);
    status->InitializeGame();
    status->OnGamePause();
    tap({600, 300});
    // Shorter than the gap that starts a super flick in play, so the pause is the reason nothing
    // happens.
    ctx.step(2);
    tap({600, 300});
    EXPECT_FALSE(superFlick->isActive);
    EXPECT_EQ(SuperFlickManager::stock(), 2);
}

// ---------------------------------------------------------------- revive

class ReviveTest : public SuperFlickTest {
protected:
    ReviveTest() {
        eng.createGameObject("Canvas");
        engine::GameObject* sm = eng.createGameObject("ScreenManager");
        // Kept inactive while its screen list is filled, so the manager does not start with an
        // empty list.
        sm->setActive(false);
        screens = sm->addComponent<gd::ScreenManager>();
        // Small stand-ins for the HUD and the revive screen: the manager and the stock label.
        nlohmann::json hud = {
            {"name", "PauseButton"},
            {"components", {{{"type", "MyInGameElements"}}}},
            {"children",
             {{{"name", "ScorePlate"},
               {"components", {{{"type", "MenuItemEntryAnim"}, {"_InitialStartDelay", 0}, {"_duration", 0.1}}}}}}}};
        nlohmann::json revive = {
            {"name", "Revive"},
            {"components", {{{"type", "ReviveScript"}}}},
            {"children",
             {{{"name", "TextTelknsLeft"},
               {"components",
                {{{"type", "Text"}, {"text", "?"}},
                 {{"type", "MenuItemEntryAnim"}, {"_InitialStartDelay", 0}, {"_duration", 0.1}}}}}}}};
        // The revive screen has to stay last, as one test removes it with pop_back.
        screens->_GUIItmManagerArr = {engine::Layout::parseTemplate(hud, "PauseButton"),
                                      engine::Layout::parseTemplate(revive, "Revive")};
        sm->setActive(true);
        for (int i = 0; i < 2; ++i) eggs.push_back(eng.createGameObject("Egg" + std::to_string(i)));
        setEggsLeft(2);
        ctx.step(); // the HUD is shown
    }
    // Replaces the launcher's target list with the first n eggs; n must not exceed the two that
    // exist. The egg objects themselves stay alive.
    void setEggsLeft(int n) {
        launcher->_targetList.clear();
        for (int i = 0; i < n; ++i) launcher->_targetList.push_back(engine::Ref<engine::GameObject>(eggs[i]));
    }
    // Null when another screen or none is current. Ask again after each screen change instead of
    // keeping the pointer.
    gd::ReviveScript* revive() const { return dynamic_cast<gd::ReviveScript*>(screens->mcurGUIItemsManager.get()); }

    gd::ScreenManager* screens = nullptr;
    std::vector<engine::GameObject*> eggs;
};

TEST_F(ReviveTest, IsOfferedOncePerGameWhenTheLastEggIsLeftAndTheStockIsEmpty) {
    ASSERT_TRUE(gd::MyInGameElements::instance);
    // With both eggs left, ten frames must not bring the offer.
    ctx.step(10);
    EXPECT_EQ(revive(), nullptr);
    setEggsLeft(1);
    ctx.step();
    ASSERT_NE(revive(), nullptr);
    EXPECT_EQ(status->currentState(), gd::PAUSED);
    ctx.step(5);
    EXPECT_EQ(revive()->gameObject().name(), "Revive(Clone)");
    auto* left = revive()->transform().find("TextTelknsLeft")->gameObject().getComponentInChildren<engine::Text>();
    // The template's "?" has been replaced by the current stock, which is 0.
    EXPECT_EQ(left->text, "0");
    EXPECT_TRUE(revive()->_superFlickManager);

    // Declining closes the screen and lets the game run on with the HUD.
    revive()->OnBackButton();
    ctx.step();
    EXPECT_EQ(status->currentState(), gd::RUNNING);
    EXPECT_EQ(revive(), nullptr);
    EXPECT_NE(dynamic_cast<gd::MyInGameElements*>(screens->mcurGUIItemsManager.get()), nullptr);
    // One egg is still left and the stock still empty, so the conditions hold but the offer has
    // been used.
    ctx.step(20);
    EXPECT_EQ(revive(), nullptr); // once per game

    // A new game (every egg back) can offer it again.
    setEggsLeft(2);
    // One frame with all eggs present is what makes the offer available again; going straight back
    // to one egg would skip it.
    ctx.step();
    setEggsLeft(1);
    ctx.step();
    EXPECT_NE(revive(), nullptr);
}

TEST_F(ReviveTest, IsNotOfferedWhenTheScreenManagerHasNoReviveScreen) {
    screens->_GUIItmManagerArr.pop_back();
    engine::LogCapture cap;
    setEggsLeft(1);
    ctx.step(5);
    EXPECT_EQ(revive(), nullptr);
    // The game may be paused for the offer just when there is a screen that can resume it.
    EXPECT_EQ(status->currentState(), gd::RUNNING); // not left paused under the HUD
    EXPECT_TRUE(cap.containsPart("no screen 'Revive'"));
}

TEST_F(ReviveTest, IsNotOfferedWithAttemptsInStock) {
    // One attempt in stock is the sole difference from the case that gets the offer.
    SuperFlickManager::setStock(1);
    setEggsLeft(1);
    ctx.step(5);
    EXPECT_EQ(revive(), nullptr);
    EXPECT_EQ(status->currentState(), gd::RUNNING);
}

TEST_F(ReviveTest, AWatchedVideoAddsAnAttemptAndStartsASuperFlick) {
    setEggsLeft(1);
    ctx.step(5);
    ASSERT_NE(revive(), nullptr);
    revive()->VideoAddsChips();
    ctx.step();
    EXPECT_EQ(status->currentState(), gd::RUNNING);
    EXPECT_TRUE(superFlick->isActive);
    // The video adds one attempt to the empty stock and the super flick it starts is free, so the
    // attempt is still there.
    EXPECT_EQ(SuperFlickManager::stock(), 1);
    EXPECT_FALSE(iconsShown());
    runUntilEnd();
    // The added attempt shows once the free super flick has ended.
    EXPECT_TRUE(iconsShown());
    EXPECT_EQ(stockText(), "1");
}

} // namespace
