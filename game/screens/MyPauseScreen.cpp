// The pause screen: resume, restart, home, help, sound.
#include "game/screens/MyPauseScreen.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/Preferences.h"
#include "framework/gui/GUIItem.h"

namespace gd {

// Turns the pause menu's presses and back key into requests for the next screen. A press goes
// through OnSelectedEvent, which picks the step by the item's name and hands names it does not
// know to the shared menu handler; resumeBtn and restartBtn skip that path. Except in resumeBtn,
// the "Help" preference decides whether resuming leads to the countdown or the tutorial.
void MyPauseScreen::describe(engine::Describe<MyPauseScreen>& d) {
    d.inherit<InGameMenuScreen>()
        .method("resumeBtn", &MyPauseScreen::resumeBtn)
        .method("statBtn", &MyPauseScreen::statBtn);
}

void MyPauseScreen::start() {
    Init();
    showStock();
}

void MyPauseScreen::resumeStep() {
    // An absent key reads as 0, so without a stored choice the tutorial comes first.
    if (engine::Preferences::getInt(ScreenPrefs::kHelp, 0) == 1)
        ScreenSteps::requestScreen(*this, ScreenNames::kCounter3);
    else
        ScreenSteps::requestScreen(*this, ScreenNames::kTutorial1);
}

void MyPauseScreen::OnSelectedEvent(GUIItem* item) {
    // Tested before the click, so a press on an unsettled screen makes no sound either.
    if (meState != eGUI_ITEMS_MANAGER_STATE::Settled || !item) return;
    ScreenSteps::playClick(buttonPressClip);
    const std::string& name = item->gameObject().name();
    engine::Log::debug("----- In Derived class event handle : " + name);
    if (name == "MenuItem2") {
        ScreenSteps::requestScreen(*this, ScreenNames::kSamplePause);
    } else if (name == "MenuItem1") {
        ScreenSteps::requestScreen(*this, ScreenNames::kSampleHome);
    } else if (name == "ResumeButton") {
        resumeStep();
    } else if (name == "RestartButton") {
        restartStep(true);
    } else {
        selectSharedItem(name);
    }
}

void MyPauseScreen::OnBackButton() {
    if (engine::Preferences::getInt(ScreenPrefs::kHelp, 0) != 1) {
        ScreenSteps::requestScreen(*this, ScreenNames::kTutorial1);
    } else {
        ScreenSteps::requestScreen(*this, ScreenNames::kCounter3);
        ScreenSteps::playClick(buttonPressClip);
    }
}

void MyPauseScreen::resumeBtn() { ScreenSteps::requestScreen(*this, ScreenNames::kCounter3); }

void MyPauseScreen::restartBtn() { restartStep(true); }

} // namespace gd
