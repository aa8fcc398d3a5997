// Overlays over the real game screens (the desktop's leaderboard card, the quit question and the
// stand-in ad cards): no press reaches the buttons under them, a card's own buttons take no press
// in its first half second, the back key closes the topmost first and then nothing else, and on
// the home screen the back key asks whether to quit.
#include "tests/game/ScreenDriver.h"

#include "engine/ui/Overlay.h"
#include "framework/ads/StandInAds.h"
#include "framework/host/ExternalInterfaceHandler.h"
#include "framework/host/desktop/DesktopInterfaceHandler.h"
#include "framework/host/desktop/QuitDialog.h"
#include "framework/social/LocalLeaderboard.h"

namespace screentest {
namespace {

class OverlayTest : public ScreensTest {
protected:
    OverlayTest() {
        gd::ExternalInterfaceHandler::resetProcessState();
        gd::installDesktopVariant();
        // With Help at 1, PlayButton is expected to lead straight to RUNNING, which the ad test
        // relies on.
        engine::Preferences::setInt("Help", 1);
    }
    ~OverlayTest() override { gd::ExternalInterfaceHandler::resetProcessState(); }

    // A press and release at a GUI rectangle's centre (GUI pixels have their origin top-left).
    void pressGui(const engine::Rect& r) {
        const Vector2 at{r.center().x, static_cast<float>(engine::Screen::height()) - r.center().y};
        engine::Input::injectPointer(engine::PointerPhase::Down, at);
        ctx.step(1);
        engine::Input::injectPointer(engine::PointerPhase::Up, at);
        ctx.step(2);
    }
    // A press and release where a screen's button is, whatever lies over it.
    void pressAt(const std::string& name) {
        const Vector2 at = centreOf(name);
        engine::Input::injectPointer(engine::PointerPhase::Down, at);
        ctx.step(1);
        engine::Input::injectPointer(engine::PointerPhase::Up, at);
        ctx.step(2);
    }
    int sound() const { return engine::Preferences::getInt("GobbledorfSounds", 0); }
    // Past a card's first half second, in which it takes no press.
    void letTheCardSettle() { ctx.step(static_cast<int>(engine::Overlay::kSettleSeconds / kDt) + 1); }
};

TEST_F(OverlayTest, TheLeaderboardHoldsEveryPressAndTheBackKeyClosesItAlone) {
    loadGame();
    gd::LocalLeaderboard* board = gd::LocalLeaderboard::Instance();
    press("StatsButton");
    ASSERT_TRUE(board->isOpen());
    for (const char* under : {"SoundButton", "HelpButton", "PlayButton", "StatsButton"}) pressAt(under);
    EXPECT_EQ(0, sound()) << "the sound button under the card was not pressed";
    EXPECT_EQ(1, engine::Preferences::getInt("Help", 0));
    EXPECT_EQ(gd::NOT_STARTED, state());
    EXPECT_TRUE(board->isOpen());

    pressGui(gd::LocalLeaderboard::closeButtonRect());
    EXPECT_TRUE(board->isOpen()) << "a press in the card's first half second is not taken";
    letTheCardSettle();
    pressGui(gd::LocalLeaderboard::closeButtonRect());
    EXPECT_FALSE(board->isOpen());
    EXPECT_EQ(0, sound()) << "the close press reached nothing under it";

    press("StatsButton");
    ASSERT_TRUE(board->isOpen());
    backKey();
    EXPECT_FALSE(board->isOpen());
    EXPECT_FALSE(gd::QuitDialog::Instance()->isOpen()) << "the back key closed the card and did nothing else";
    EXPECT_EQ("MyMainPage(Clone)", screenName());
    pressAt("SoundButton");
    EXPECT_EQ(1, sound()) << "presses reach the screen again";
}

TEST_F(OverlayTest, TheBackKeyOnTheHomeScreenAsksWhetherToQuit) {
    loadGame();
    gd::QuitDialog* quit = gd::QuitDialog::Instance();
    backKey();
    ASSERT_TRUE(quit->isOpen());
    pressAt("PlayButton");
    EXPECT_EQ(gd::NOT_STARTED, state()) << "the question holds the presses";
    letTheCardSettle();
    pressGui(gd::QuitDialog::playOnButtonRect());
    EXPECT_FALSE(quit->isOpen());
    EXPECT_FALSE(engine::Application::quitRequested());
    backKey();
    ASSERT_TRUE(quit->isOpen());
    backKey();
    EXPECT_FALSE(quit->isOpen()) << "the back key answers 'play on'";
    EXPECT_FALSE(engine::Application::quitRequested());
    backKey();
    pressGui(gd::QuitDialog::quitButtonRect());
    EXPECT_FALSE(engine::Application::quitRequested()) << "a tap as the question opens does not quit";
    letTheCardSettle();
    pressGui(gd::QuitDialog::quitButtonRect());
    EXPECT_TRUE(engine::Application::quitRequested());
}

TEST_F(OverlayTest, AnAdCardHoldsThePressesAndTheBackKeyClosesItOnceItsCloseButtonIsThere) {
    loadGame();
    press("PlayButton");
    ASSERT_EQ(gd::RUNNING, state());
    gd::StandInAds* ads = gd::StandInAds::Instance();
    ASSERT_TRUE(ads->showFullScreen(1));
    ctx.step(1);
    ASSERT_EQ("PauseScreen(Clone)", screenName()) << "the ad paused the game";
    // The pause screen settles first, because the presses below aim at its buttons' current
    // positions.
    ASSERT_TRUE(settle());
    pressAt("ResumeButton");
    pressAt("SoundButton");
    EXPECT_EQ("PauseScreen(Clone)", screenName()) << "no press reached the pause screen";
    EXPECT_EQ(0, sound());
    backKey();
    EXPECT_TRUE(ads->isShowing()) << "no close button yet, so the back key does nothing";
    EXPECT_EQ("PauseScreen(Clone)", screenName()) << "and the pause screen under it did not see it";
    while (!ads->closeButtonShown()) ctx.step(1);
    // Two back keys in a row show who receives them: the first is used up by the card, and the
    // second reaches the pause screen and starts the resume countdown.
    backKey();
    EXPECT_FALSE(ads->isShowing());
    EXPECT_EQ("PauseScreen(Clone)", screenName()) << "the back key closed the card only";
    backKey();
    EXPECT_EQ("CounterScreen3(Clone)", screenName()) << "the next one goes to the screen";
}

} // namespace
} // namespace screentest
