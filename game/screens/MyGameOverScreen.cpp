// The game-over screen: final score, delayed buttons, play again, home, help, sound.
#include "game/screens/MyGameOverScreen.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/Preferences.h"
#include "framework/gui/GUIItem.h"
#include "game/session/ScoreManager.h"
#include "game/session/StatusOfGame.h"

namespace gd {

void MyGameOverScreen::describe(engine::Describe<MyGameOverScreen>& d) {
    d.inherit<GUIItemsManager>()
        .field("buttonPressClip", &MyGameOverScreen::buttonPressClip)
        .field("_HelpImage", &MyGameOverScreen::_HelpImage)
        .field("_ImageArr", &MyGameOverScreen::_ImageArr)
        .field("_SoundImage", &MyGameOverScreen::_SoundImage)
        .field("_SoundImageArr", &MyGameOverScreen::_SoundImageArr)
        .field("_CurrentScore", &MyGameOverScreen::_CurrentScore)
        .field("GoHome", &MyGameOverScreen::GoHome)
        .field("_mPowerUpText", &MyGameOverScreen::_mPowerUpText)
        .field("PlayAgain", &MyGameOverScreen::PlayAgain)
        .method("DelayButtons", &MyGameOverScreen::DelayButtons)
        .method("restartBtn", &MyGameOverScreen::restartBtn)
        .method("onRestartClick", &MyGameOverScreen::onRestartClick)
        .method("helpBtn", &MyGameOverScreen::helpBtn)
        .method("soundBtn", &MyGameOverScreen::soundBtn)
        .method("goHomeBtn", &MyGameOverScreen::goHomeBtn)
        .method("onHomeClick", &MyGameOverScreen::onHomeClick)
        .method("statsBtn", &MyGameOverScreen::statsBtn);
}

void MyGameOverScreen::awake() {
    ScreenSteps::showHelp(_HelpImage.get(), _ImageArr);
    ScreenSteps::showSound(_SoundImage.get(), _SoundImageArr);
}

void MyGameOverScreen::start() {
    Init();
    if (engine::Text* score = _CurrentScore.get())
        score->text = std::to_string(ScoreManager::instance ? ScoreManager::instance->GetScore() : 0);
    if (engine::GameObject* label = _mPowerUpText.get())
        if (auto* text = label->getComponent<engine::Text>())
            text->text = std::to_string(engine::Preferences::getInt(ScreenPrefs::kSuperFlick, 0));
    invoke("DelayButtons", 1.0f);
}

void MyGameOverScreen::DelayButtons() {
    if (engine::GameObject* home = GoHome.get()) home->setActive(true);
    if (engine::GameObject* again = PlayAgain.get()) again->setActive(true);
}

void MyGameOverScreen::playAgainStep() {
    if (engine::Preferences::getInt(ScreenPrefs::kHelp, 0) == 1) {
        ScreenSteps::requestScreen(*this, ScreenNames::kHud);
        if (StatusOfGame* status = StatusOfGame::instance.get()) status->RestartNow();
    } else {
        ScreenSteps::requestScreen(*this, ScreenNames::kTutorial1);
    }
    ScreenSteps::playClick(buttonPressClip);
}

void MyGameOverScreen::OnSelectedEvent(GUIItem* item) {
    if (meState != eGUI_ITEMS_MANAGER_STATE::Settled || !item) return;
    ScreenSteps::playGameManagerClick();
    const std::string& name = item->gameObject().name();
    if (name == "PlayAgain") {
        // Until DelayButtons it is hidden and must not be pressable by any route.
        if (item->gameObject().activeInHierarchy()) playAgainStep();
    } else if (name == "StatsButton") {
        return;
    } else if (name == "HelpButton") {
        engine::Log::debug("Help Button");
        ScreenSteps::toggleHelp(_HelpImage.get(), _ImageArr);
    } else if (name == "SoundButton") {
        ScreenSteps::toggleSound(_SoundImage.get(), _SoundImageArr);
    }
}

void MyGameOverScreen::OnBackButton() { ScreenSteps::playGameManagerClick(); }

void MyGameOverScreen::OnExitAnimationComplete() {
    if (engine::Preferences::getInt(ScreenPrefs::kHelp, 0) == 0) engine::Preferences::setInt(ScreenPrefs::kHelp, 1);
}

void MyGameOverScreen::restartBtn() {
    engine::Log::debug("restart button working");
    playAgainStep();
}

void MyGameOverScreen::helpBtn() {
    engine::Log::debug("Help Button");
    ScreenSteps::toggleHelp(_HelpImage.get(), _ImageArr);
}

void MyGameOverScreen::soundBtn() { ScreenSteps::toggleSound(_SoundImage.get(), _SoundImageArr); }

void MyGameOverScreen::goHomeBtn() { ScreenSteps::goHome(); }

} // namespace gd
