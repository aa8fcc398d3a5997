// The steps the home, pause and game-over screens share, and the buttons of the last two.
#include "game/screens/GameMenuScreen.h"

#include "engine/core/FieldCodec.h"
#include "engine/core/Log.h"
#include "engine/prefs/Preferences.h"
#include "engine/ui/Text.h"
#include "framework/online/RankedPlay.h"
#include "game/powerups/SuperFlickManager.h"
#include "game/session/StatusOfGame.h"

namespace gd {

// Holds the behaviour the menu screens share: pictures that mirror stored settings, the steps that
// flip them, and the route from a paused or finished game into a new one. awake draws the
// settings, and later toggles go through ScreenSteps with the same image and texture list.
// restartStep chooses between online play, an immediate restart and the tutorial. InGameMenuScreen
// offers these steps both as named button handlers and as a dispatch by item name.
void GameMenuScreen::describe(engine::Describe<GameMenuScreen>& d) {
    d.inherit<GUIItemsManager>()
        .field("buttonPressClip", &GameMenuScreen::buttonPressClip)
        .field("_HelpImage", &GameMenuScreen::_HelpImage)
        .field("_ImageArr", &GameMenuScreen::_ImageArr)
        .field("_SoundImage", &GameMenuScreen::_SoundImage)
        .field("_SoundImageArr", &GameMenuScreen::_SoundImageArr);
}

void GameMenuScreen::awake() {
    ScreenSteps::showHelp(_HelpImage.get(), _ImageArr);
    ScreenSteps::showSound(_SoundImage.get(), _SoundImageArr);
}

void GameMenuScreen::OnExitAnimationComplete() {
    // A setting that was never stored also reads as 0 and becomes 1; a value other than 0 is left
    // as it is.
    if (engine::Preferences::getInt(ScreenPrefs::kHelp, 0) == 0) engine::Preferences::setInt(ScreenPrefs::kHelp, 1);
}

void GameMenuScreen::toggleHelp() { ScreenSteps::toggleHelp(_HelpImage.get(), _ImageArr); }

void GameMenuScreen::toggleSound() { ScreenSteps::toggleSound(_SoundImage.get(), _SoundImageArr); }

void GameMenuScreen::restartStep(bool markRestart) {
    // With online play the program starts the next game itself, on a fresh scene.
    if (RankedPlay::againInstead()) {
        // On this path no screen is requested and the session is not touched; the click is the
        // only thing left to do.
        ScreenSteps::playClick(buttonPressClip);
        return;
    }
    StatusOfGame* status = StatusOfGame::instance.get();
    // Only the value 1 restarts at once. A missing setting reads as 0 and so leads to the
    // tutorial.
    if (engine::Preferences::getInt(ScreenPrefs::kHelp, 0) == 1) {
        ScreenSteps::requestScreen(*this, ScreenNames::kHud);
        if (status) status->RestartNow();
    } else {
        // The session is marked before the tutorial is requested. With markRestart false, or
        // without a session, only the screen changes.
        if (status && markRestart) status->RestartAfterTutorial();
        ScreenSteps::requestScreen(*this, ScreenNames::kTutorial1);
    }
    ScreenSteps::playClick(buttonPressClip);
}

void InGameMenuScreen::describe(engine::Describe<InGameMenuScreen>& d) {
    d.inherit<GameMenuScreen>()
        .field("_mPowerUpText", &InGameMenuScreen::_mPowerUpText)
        .method("restartBtn", &InGameMenuScreen::restartBtn)
        .method("onRestartClick", &InGameMenuScreen::onRestartClick)
        .method("helpBtn", &InGameMenuScreen::helpBtn)
        .method("soundBtn", &InGameMenuScreen::soundBtn)
        .method("goHomeBtn", &InGameMenuScreen::goHomeBtn)
        .method("onHomeClick", &InGameMenuScreen::onHomeClick);
}

void InGameMenuScreen::helpBtn() {
    engine::Log::debug("Help Button");
    toggleHelp();
}

void InGameMenuScreen::soundBtn() { toggleSound(); }

void InGameMenuScreen::goHomeBtn() { ScreenSteps::goHome(); }

void InGameMenuScreen::selectSharedItem(const std::string& name) {
    if (name == "StatsButton") return;
    if (name == "HelpButton")
        helpBtn();
    else if (name == "SoundButton")
        soundBtn();
}

void InGameMenuScreen::showStock() {
    // The label and its Text are looked up on each call, and if either is missing the count is
    // simply not shown. The number is a snapshot: a later change of the stock needs another call.
    if (engine::GameObject* label = _mPowerUpText.get())
        if (auto* text = label->getComponent<engine::Text>()) text->text = std::to_string(SuperFlickManager::stock());
}

} // namespace gd
