// The pause screen "PauseScreen" (MyPauseScreen): resume (through the countdown, or through the
// tutorial while "Help" is 0), restart, home, the help and sound switches, and the stored number
// of super flicks. The game stays PAUSED while it is shown. Main thread only.
#pragma once

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "game/screens/GameMenuScreen.h"

namespace gd {

class MyPauseScreen : public InGameMenuScreen {
public:
    static void describe(engine::Describe<MyPauseScreen>& d);

    // Init, then the super-flick count.
    void start() override;

    // While settled: click, a log line, then by the item's name (first match): "MenuItem2",
    // "MenuItem1" (sample screens), "ResumeButton", "RestartButton", "StatsButton" (nothing),
    // "HelpButton", "SoundButton".
    void OnSelectedEvent(GUIItem* item) override;
    // Back key on the settled screen: the tutorial while "Help" is not 1, else the countdown.
    void OnBackButton() override;
    void OnEntryAnimationComplete() override {}

    // Direct click handlers (no state condition).
    void resumeBtn(); // the countdown, whatever "Help" holds; no click
    void restartBtn() override;
    void statBtn() {} // the leaderboard has no host here

private:
    void resumeStep();
};

} // namespace gd
