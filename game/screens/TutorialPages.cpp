// The tutorial pages and where the last one leads.
#include "game/screens/TutorialPages.h"

#include "engine/core/FieldCodec.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/prefs/Preferences.h"
#include "framework/gui/GUIItem.h"
#include "game/screens/ScreenSteps.h"
#include "game/session/StatusOfGame.h"

namespace gd {

// Moves the player through two tutorial pages and out into play. On both pages the item event, the
// back key and the direct button handler end in one shared step: nextPage on the first, StartGame
// on the second. Only the item events test for the settled state here. StartGame picks the next
// screen from the session's state and marks the tutorial as done on each path that leaves the
// page.
void TutorialPage1::describe(engine::Describe<TutorialPage1>& d) {
    d.inherit<GUIItemsManager>().method("tut1Btn", &TutorialPage1::tut1Btn);
}

void TutorialPage1::nextPage() {
    ScreenSteps::playGameManagerClick();
    ScreenSteps::requestScreen(*this, ScreenNames::kTutorial2);
}

void TutorialPage1::OnSelectedEvent(GUIItem* item) {
    if (meState == eGUI_ITEMS_MANAGER_STATE::Settled && item && item->gameObject().name() == "NextPage") nextPage();
}

void TutorialPage1::OnBackButton() { nextPage(); }

void TutorialPage1::tut1Btn() { nextPage(); }

void TutorialPage2::describe(engine::Describe<TutorialPage2>& d) {
    d.inherit<GUIItemsManager>()
        .field("_gamePlayMusic", &TutorialPage2::_gamePlayMusic)
        .method("startBtn", &TutorialPage2::startBtn)
        .method("StartGame", &TutorialPage2::StartGame);
}

void TutorialPage2::start() {
    Init();
    engine::GameObject* music = engine::GameObject::find("/SoundManager/BackGroungSound2");
    // Stays null when the scene has no such object or the object has no audio source; StartGame
    // then starts without changing the music.
    gamemusic = music ? music->getComponent<engine::AudioSource>() : nullptr;
}

void TutorialPage2::OnSelectedEvent(GUIItem* item) {
    if (meState != eGUI_ITEMS_MANAGER_STATE::Settled || !item || item->gameObject().name() != "StartGame") return;
    ScreenSteps::playGameManagerClick();
    StartGame();
}

void TutorialPage2::OnBackButton() {
    ScreenSteps::playGameManagerClick();
    StartGame();
}

void TutorialPage2::startBtn() {
    ScreenSteps::playGameManagerClick();
    StartGame();
}

void TutorialPage2::StartGame() {
    StatusOfGame* status = StatusOfGame::instance.get();
    // Returning here leaves the tutorial unmarked, so a failed start does not count as having seen
    // it.
    if (!status) {
        engine::Log::warning("tutorial: no game session (StatusOfGame) to start");
        return;
    }
    switch (status->currentState()) {
    case NOT_STARTED:
        status->InitializeGame();
        ScreenSteps::requestScreen(*this, ScreenNames::kHud);
        engine::Preferences::setInt(ScreenPrefs::kTutorialDone, 1);
        // The clip is swapped only when both the source and the clip exist; otherwise the source
        // is left as it is.
        if (engine::AudioSource* music = gamemusic.get(); music && _gamePlayMusic) {
            music->setClip(_gamePlayMusic);
            music->play();
        }
        break;
    case PAUSED:
        ScreenSteps::requestScreen(*this, ScreenNames::kCounter3);
        engine::Preferences::setInt(ScreenPrefs::kTutorialDone, 1);
        break;
    case RESTART:
    case GAMEOVER:
        ScreenSteps::requestScreen(*this, ScreenNames::kHud);
        status->RestartNow();
        engine::Preferences::setInt(ScreenPrefs::kTutorialDone, 1);
        break;
    // A game already in progress is left alone: no screen is requested and nothing is stored.
    case RUNNING: break;
    }
}

} // namespace gd
