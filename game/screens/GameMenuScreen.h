// GameMenuScreen: what the home, pause and game-over screens have in common: the click, the help
// and sound switches with their pictures (shown when the screen is created, flipped by the
// buttons), the mark that closing the screen manager on them leaves, and the restart step of
// the pause and game-over screens. InGameMenuScreen adds the buttons those two share. Each
// screen registers these through d.inherit<...>(). Main thread only.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/ui/Image.h"
#include "framework/gui/GUIItemsManager.h"
#include "game/screens/ScreenSteps.h"

namespace gd {

class GameMenuScreen : public GUIItemsManager {
public:
    static void describe(engine::Describe<GameMenuScreen>& d);

    std::shared_ptr<engine::AudioClip> buttonPressClip;
    engine::Ref<engine::Image> _HelpImage;
    TextureList _ImageArr; // [0] while "Help" is 0, [1] while it is 1
    engine::Ref<engine::Image> _SoundImage;
    TextureList _SoundImageArr; // [0] sound on, [1] muted

    // Creation: shows the stored help and sound settings.
    void awake() override;
    // Closing the screen manager on this screen marks the tutorial as no longer wanted ("Help"
    // 0 becomes 1).
    void OnExitAnimationComplete() override;

protected:
    void toggleHelp();
    void toggleSound();
    // With online play the program starts the next game on a fresh scene (RankedPlay). Otherwise,
    // with "Help" 1: the HUD and a new game at once; else the tutorial first, whose last page
    // restarts the game; `markRestart` has the session wait in RESTART for it (the pause screen;
    // the game-over screen's GAMEOVER already leads the tutorial to a restart). Then the click.
    void restartStep(bool markRestart);
};

// The pause and game-over screens: the stored number of super flicks, and their restart, help,
// sound and home buttons, bound by name in their layouts (the home screen has help and sound
// buttons of its own).
class InGameMenuScreen : public GameMenuScreen {
public:
    static void describe(engine::Describe<InGameMenuScreen>& d);

    // Optional: an object whose Text shows the stored "SuperFlick".
    engine::Ref<engine::GameObject> _mPowerUpText;

    // Direct click handlers (no state condition). Each screen restarts in its own way.
    virtual void restartBtn() = 0;
    void onRestartClick() { restartBtn(); }
    void helpBtn();
    void soundBtn();
    void goHomeBtn();
    void onHomeClick() { goHomeBtn(); }

protected:
    // Shows the stored number of super flicks on _mPowerUpText.
    void showStock();
    // The items both screens' dispatch ends with, first match: "StatsButton" (nothing),
    // "HelpButton", "SoundButton".
    void selectSharedItem(const std::string& name);
};

} // namespace gd
