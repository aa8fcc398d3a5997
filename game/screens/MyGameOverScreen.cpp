// The game-over screen: final score, delayed buttons, play again, home, help, sound.
#include "game/screens/MyGameOverScreen.h"

#include <string>

#include "engine/core/Log.h"
#include "framework/gui/GUIItem.h"
#include "game/session/ScoreManager.h"

namespace gd {

void MyGameOverScreen::describe(engine::Describe<MyGameOverScreen>& d) {
    d.inherit<InGameMenuScreen>()
        .field("_CurrentScore", &MyGameOverScreen::_CurrentScore)
        .field("GoHome", &MyGameOverScreen::GoHome)
        .field("PlayAgain", &MyGameOverScreen::PlayAgain)
        .method("DelayButtons", &MyGameOverScreen::DelayButtons)
        .method("statsBtn", &MyGameOverScreen::statsBtn);
}

void MyGameOverScreen::start() {
    Init();
    if (engine::Text* score = _CurrentScore.get())
        score->text = std::to_string(ScoreManager::instance ? ScoreManager::instance->GetScore() : 0);
    showStock();
    invoke("DelayButtons", 1.0f);
}

void MyGameOverScreen::DelayButtons() {
    if (engine::GameObject* home = GoHome.get()) home->setActive(true);
    if (engine::GameObject* again = PlayAgain.get()) again->setActive(true);
}

void MyGameOverScreen::OnSelectedEvent(GUIItem* item) {
    if (meState != eGUI_ITEMS_MANAGER_STATE::Settled || !item) return;
    ScreenSteps::playGameManagerClick();
    const std::string& name = item->gameObject().name();
    if (name == "PlayAgain") {
        // Until DelayButtons it is hidden and must not be pressable by any route.
        if (item->gameObject().activeInHierarchy()) restartStep(false);
    } else {
        selectSharedItem(name);
    }
}

void MyGameOverScreen::OnBackButton() { ScreenSteps::playGameManagerClick(); }

void MyGameOverScreen::restartBtn() {
    engine::Log::debug("restart button working");
    restartStep(false);
}

} // namespace gd
