// The resume countdown: 3, 2, 1, Go, each shown for its own display time of game time measured
// from its own start, the game PAUSED until Go ends and RUNNING with the HUD after it; each step
// requests its successor once.
#include "tests/game/ScreenDriver.h"

#include "game/screens/CounterScreen.h"

namespace screentest {
namespace {

class CountdownTest : public ScreensTest {
protected:
    void pausedGame() {
        engine::Preferences::setInt("Help", 1);
        loadGame();
        press("PlayButton");
        ASSERT_EQ("PauseButton(Clone)", screenName());
        ASSERT_TRUE(settle());
        press("PauseButton");
        ASSERT_EQ("PauseScreen(Clone)", screenName());
        ASSERT_TRUE(settle());
    }
};

// A countdown screen goes by its own name: one of another name would stop on itself, so it is
// refused when its template loads.
TEST_F(CountdownTest, ACountdownTemplateOfAnotherNameIsRefusedAtLoad) {
    nlohmann::json step = {{"components", {{{"type", "CounterScreen"}}}},
                           {"children", {{{"name", "Number"}, {"components", {{{"type", "MenuItemEntryAnim"}}}}}}}};
    EXPECT_TRUE(engine::Layout::parseTemplate(step, "CounterScreen2"));
    for (const char* name : {"CounterScreen4", "counterscreen3", "CounterScreen3(Clone)"}) {
        try {
            engine::Layout::parseTemplate(step, name);
            ADD_FAILURE() << name << " was accepted";
        } catch (const engine::LayoutError& err) {
            EXPECT_NE(std::string(err.what()).find("is not named CounterScreen3"), std::string::npos) << err.what();
        }
    }
}

TEST_F(CountdownTest, StepsFollowEachOtherAfterTheirDisplayTimes) {
    pausedGame();
    engine::LogCapture log;
    const float runningBefore = status()->runningTime();
    press("ResumeButton");
    ASSERT_EQ("CounterScreen3(Clone)", screenName());

    struct Seen {
        std::string screen;
        float since; // game time the step was first seen
        float displayTime;
    };
    std::vector<Seen> seen;
    for (int i = 0; i < 400 && screenName() != "PauseButton(Clone)"; ++i) {
        if (seen.empty() || seen.back().screen != screenName()) {
            auto* step = screenAs<gd::CounterScreen>();
            ASSERT_NE(nullptr, step) << screenName();
            seen.push_back({screenName(), engine::Time::time(), step->_displayTime});
        }
        EXPECT_EQ(gd::PAUSED, state()) << "paused until Go ends, at " << screenName();
        EXPECT_FLOAT_EQ(runningBefore, status()->runningTime());
        ctx.step(1);
    }
    ASSERT_EQ("PauseButton(Clone)", screenName());
    EXPECT_EQ(gd::RUNNING, state());
    const float end = engine::Time::time();

    ASSERT_EQ(4u, seen.size());
    const char* order[] = {"CounterScreen3(Clone)", "CounterScreen2(Clone)", "CounterScreen1(Clone)",
                           "CounterScreenGo(Clone)"};
    float total = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(order[i], seen[i].screen);
        const float shown = (i + 1 < 4 ? seen[i + 1].since : end) - seen[i].since;
        // At least the display time; at most two frames more (start and request frames).
        EXPECT_GE(shown + 1e-4f, seen[i].displayTime) << seen[i].screen;
        EXPECT_LE(shown, seen[i].displayTime + 2 * kDt + 1e-4f) << seen[i].screen;
        EXPECT_GT(seen[i].displayTime, 0.0f);
        total += seen[i].displayTime;
    }
    EXPECT_GE(end - seen[0].since + 1e-4f, total);
    int loads = 0, resumes = 0;
    for (const auto& t : log.texts()) {
        loads += t == "Load";
        resumes += t == "Resume Game";
    }
    EXPECT_EQ(1, loads);
    EXPECT_EQ(1, resumes);
    // Resumed birds move again and the running time advances.
    ctx.step(10);
    EXPECT_GT(status()->runningTime(), runningBefore);
}

TEST_F(CountdownTest, AStepWithNoDisplayTimeAdvancesOnItsFirstFrame) {
    pausedGame();
    screens()->LoadScreen("CounterScreen3");
    auto* step = screenAs<gd::CounterScreen>();
    ASSERT_NE(nullptr, step);
    step->_displayTime = 0;
    ctx.step(1);
    EXPECT_EQ("CounterScreen2(Clone)", screenName());
}

TEST_F(CountdownTest, AStepUnderAnotherNameNeverAdvances) {
    pausedGame();
    screens()->LoadScreen("CounterScreen3");
    auto* step = screenAs<gd::CounterScreen>();
    ASSERT_NE(nullptr, step);
    step->gameObject().setName("Countdown");
    step->_displayTime = 0;
    ctx.step(30);
    EXPECT_EQ("Countdown", screenName());
    EXPECT_FALSE(step->_mDisable);
    EXPECT_EQ(gd::PAUSED, state());
}

} // namespace
} // namespace screentest
