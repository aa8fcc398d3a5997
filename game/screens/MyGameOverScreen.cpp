// The game-over screen: final score, delayed buttons, play again, home, help, sound.
#include "game/screens/MyGameOverScreen.h"

#include <string>

#include "engine/core/FieldCodec.h"
#include "engine/core/Log.h"
#include "engine/prefs/Preferences.h"
#include "engine/ui/Overlay.h"
#include "framework/gui/GUIItem.h"
#include "framework/online/OnlineClient.h"
#include "framework/social/NamePrompt.h"
#include "framework/strings/Strings.h"
#include "game/session/ScoreManager.h"

namespace gd {

// Presents the result of a finished game and the ways on from it. start fills in the score and the
// stock and schedules DelayButtons, which activates the two delayed buttons. From then on update
// asks the online client for the state of the last game, turns it into a status line and may open
// the name prompt. Selected items and the direct handlers lead to the same inherited steps.
void MyGameOverScreen::describe(engine::Describe<MyGameOverScreen>& d) {
    d.inherit<InGameMenuScreen>()
        .field("_CurrentScore", &MyGameOverScreen::_CurrentScore)
        .field("GoHome", &MyGameOverScreen::GoHome)
        .field("PlayAgain", &MyGameOverScreen::PlayAgain)
        .field("_OnlineStatus", &MyGameOverScreen::_OnlineStatus)
        .method("DelayButtons", &MyGameOverScreen::DelayButtons)
        .method("statsBtn", &MyGameOverScreen::statsBtn);
}

void MyGameOverScreen::start() {
    Init();
    // Without a score manager the label shows 0. The score is read once here, so a later change
    // would not appear.
    if (engine::Text* score = _CurrentScore.get())
        score->text = std::to_string(ScoreManager::instance ? ScoreManager::instance->GetScore() : 0);
    showStock();
    invoke("DelayButtons", 1.0f);
}

void MyGameOverScreen::update() {
    GUIItemsManager::update();
    OnlineClient* client = OnlineClient::instance();
    // Without an online client the status line keeps the text it has, and the name prompt is not
    // considered.
    if (!client) return;
    // One copy serves the whole update, so the status line and the name check below judge the same
    // state.
    const GameStatus status = client->lastGame();
    if (engine::Text* line = _OnlineStatus.get()) {
        using State = GameStatus::State;
        switch (status.state) {
        case State::None: line->text.clear(); break;
        case State::Sent: line->text = Strings::text("online.status.sent"); break;
        case State::Checking: line->text = Strings::text("online.status.checking"); break;
        case State::Ranked:
            line->text = Strings::format("online.status.ranked", {{"rank", std::to_string(status.rank)}});
            break;
        case State::Offline: line->text = Strings::text("online.status.offline"); break;
        case State::Unsaved: line->text = Strings::text("online.status.unsaved"); break;
        case State::NotRanked: line->text = Strings::text("online.status.not_ranked"); break;
        }
    }
    // A score that went to the server: the first time, the player may name themselves.
    const bool online = status.state == GameStatus::State::Sent || status.state == GameStatus::State::Checking ||
                        status.state == GameStatus::State::Ranked || status.state == GameStatus::State::Offline;
    // The play-again button being active doubles as the sign that DelayButtons has run, so no
    // separate flag is kept.
    const bool buttonsUp = PlayAgain && PlayAgain->activeSelf();
    // Offline passes this test, while None, Unsaved and NotRanked do not. An open overlay only
    // postpones the prompt, because the test is made again on the next update.
    if (online && buttonsUp && client->registered() && !client->nameAsked() && !engine::Overlay::anyOpen()) {
        // Marked before the prompt opens, so closing it without giving a name does not bring it
        // back on the next update.
        client->markNameAsked();
        NamePrompt::Instance()->Open();
    }
}

void MyGameOverScreen::DelayButtons() {
    if (engine::GameObject* home = GoHome.get()) home->setActive(true);
    if (engine::GameObject* again = PlayAgain.get()) again->setActive(true);
}

void MyGameOverScreen::OnSelectedEvent(GUIItem* item) {
    // The check comes before the click, so an event on an unsettled screen is dropped without a
    // sound.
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
