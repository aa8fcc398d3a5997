// The HUD: score text, the pause button and the three ways to pause.
#include "game/screens/MyInGameElements.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "framework/gui/GUIItem.h"
#include "game/screens/ScreenSteps.h"
#include "game/session/ScoreManager.h"
#include "game/session/StatusOfGame.h"

namespace gd {

// Shows the running score during play and turns the pause button, a selected item and the back key
// into one pause step, pauseGame. awake moves the button from this object to the canvas, so this
// class has to remove it itself. start shows the current score and then follows the score
// manager's signal.
void MyInGameElements::describe(engine::Describe<MyInGameElements>& d) {
    d.inherit<GUIItemsManager>()
        .field("buttonPressClip", &MyInGameElements::buttonPressClip)
        .field("_ScoreText", &MyInGameElements::_ScoreText)
        .method("pauseBtn", &MyInGameElements::pauseBtn)
        .method("LoadRevive", &MyInGameElements::LoadRevive)
        .method("ChkBtnPosition", &MyInGameElements::ChkBtnPosition);
}

void MyInGameElements::awake() {
    // Set before the early return below, so the HUD can be reached through instance even when it
    // has no pause button.
    instance = engine::Ref<MyInGameElements>(this);
    engine::GameObject* canvas = engine::GameObject::find("Canvas");
    // This HUD's own button: a global lookup could find the button of a HUD that is being
    // replaced in the same frame.
    engine::Transform* button = transform().find("PauseButton");
    if (!canvas || !button) {
        // The canvas is tested first, so when both are missing the message names only the canvas.
        engine::Log::warning("HUD: no " + std::string(canvas ? "pause button 'PauseButton'" : "object 'Canvas'") +
                             "; the HUD has no pause button");
        return;
    }
    // Once moved, the button is no longer a child of this HUD and would outlive it; newObj is the
    // reference by which removePauseButton finds it again.
    newObj = &button->gameObject();
    button->setParent(&canvas->transform(), false);
}

void MyInGameElements::start() {
    Init();
    if (ScoreManager* score = ScoreManager::instance.get()) {
        // Filled in before connecting, so the label is right even if the score does not change for
        // a while.
        UpdateText(score->GetScore());
        scoreChanged_ = score->scoreChanged.connect([this](int value) { UpdateText(value); });
    }
}

void MyInGameElements::onDestroy() {
    removePauseButton();
    GUIItemsManager::onDestroy();
}

void MyInGameElements::removePauseButton() {
    // pauseBtn and onDestroy can both arrive here for the same button; destroyPending keeps the
    // second call from destroying it again.
    if (engine::GameObject* button = newObj.get(); button && !button->destroyPending()) engine::destroy(button);
}

void MyInGameElements::UpdateText(int _score) {
    if (engine::Text* text = _ScoreText.get()) text->text = std::to_string(_score);
}

void MyInGameElements::pauseGame() {
    ScreenSteps::requestScreen(*this, ScreenNames::kPause);
    if (StatusOfGame* status = StatusOfGame::instance.get()) status->OnGamePause();
    ScreenSteps::playClick(buttonPressClip);
}

void MyInGameElements::pauseBtn() {
    // Only this route removes the button at once; after the back key or a selected item it stays
    // until onDestroy.
    removePauseButton();
    pauseGame();
}

void MyInGameElements::OnBackButton() { pauseGame(); }

void MyInGameElements::OnSelectedEvent(GUIItem* item) {
    if (meState != eGUI_ITEMS_MANAGER_STATE::Settled || !item) return;
    if (item->gameObject().name() == "PauseButton") pauseGame();
}

} // namespace gd
