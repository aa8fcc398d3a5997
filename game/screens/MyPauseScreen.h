// The pause screen "PauseScreen" (MyPauseScreen): resume (through the countdown, or through the
// tutorial while "Help" is 0), restart, home, the help and sound switches, and the stored number
// of super flicks. The game stays PAUSED while it is shown. Main thread only.
#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/ui/Image.h"
#include "framework/gui/GUIItemsManager.h"
#include "game/screens/ScreenSteps.h"

namespace gd {

class MyPauseScreen : public GUIItemsManager {
public:
    static void describe(engine::Describe<MyPauseScreen>& d);

    std::shared_ptr<engine::AudioClip> buttonPressClip;
    engine::Ref<engine::Image> _HelpImage;
    TextureList _ImageArr;
    engine::Ref<engine::Image> _SoundImage;
    TextureList _SoundImageArr;
    // Optional: an object whose Text shows the stored "SuperFlick".
    engine::Ref<engine::GameObject> _mPowerUpText;

    // Creation: shows the stored help and sound settings.
    void awake() override;
    // Init, then the super-flick count.
    void start() override;

    // While settled: click, a log line, then by the item's name (first match): "MenuItem2",
    // "MenuItem1" (sample screens), "ResumeButton", "RestartButton", "StatsButton" (nothing),
    // "HelpButton", "SoundButton".
    void OnSelectedEvent(GUIItem* item) override;
    // Back key on the settled screen: the tutorial while "Help" is not 1, else the countdown.
    void OnBackButton() override;
    void OnEntryAnimationComplete() override {}
    void OnExitAnimationComplete() override;

    // Direct click handlers (no state condition).
    void resumeBtn(); // the countdown, whatever "Help" holds; no click
    void restartBtn();
    void onRestartClick() { restartBtn(); }
    void helpBtn();
    void soundBtn();
    void goHomeBtn();
    void onHomeClick() { goHomeBtn(); }
    void statBtn() {} // the leaderboard has no host here

private:
    void resumeStep();
    void restartStep();
};

} // namespace gd
