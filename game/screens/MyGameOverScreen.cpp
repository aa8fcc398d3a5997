// The game-over screen: final score, delayed buttons, play again, home, help, sound.
#include "game/screens/MyGameOverScreen.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/Preferences.h"
#include "engine/ui/Overlay.h"
#include "framework/gui/GUIItem.h"
#include "framework/online/OnlineClient.h"
#include "framework/social/NamePrompt.h"
#include "framework/strings/Strings.h"
#include "game/session/ScoreManager.h"

namespace gd {

void MyGameOverScreen::describe(engine::Describe<MyGameOverScreen>& d) {
    d.inherit<GameMenuScreen>()
        .field("_CurrentScore", &MyGameOverScreen::_CurrentScore)
        .field("GoHome", &MyGameOverScreen::GoHome)
        .field("_mPowerUpText", &MyGameOverScreen::_mPowerUpText)
        .field("PlayAgain", &MyGameOverScreen::PlayAgain)
        .field("_OnlineStatus", &MyGameOverScreen::_OnlineStatus)
        .method("DelayButtons", &MyGameOverScreen::DelayButtons)
        .method("restartBtn", &MyGameOverScreen::restartBtn)
        .method("onRestartClick", &MyGameOverScreen::onRestartClick)
        .method("helpBtn", &MyGameOverScreen::helpBtn)
        .method("soundBtn", &MyGameOverScreen::soundBtn)
        .method("goHomeBtn", &MyGameOverScreen::goHomeBtn)
        .method("onHomeClick", &MyGameOverScreen::onHomeClick)
        .method("statsBtn", &MyGameOverScreen::statsBtn);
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

void MyGameOverScreen::update() {
    GUIItemsManager::update();
    OnlineClient* client = OnlineClient::instance();
    if (!client) return;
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
    const bool buttonsUp = PlayAgain && PlayAgain->activeSelf();
    if (online && buttonsUp && client->registered() && !client->nameAsked() && !engine::Overlay::anyOpen()) {
        client->markNameAsked();
        NamePrompt::Instance()->Open();
    }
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
    } else if (name == "StatsButton") {
        return;
    } else if (name == "HelpButton") {
        helpBtn();
    } else if (name == "SoundButton") {
        soundBtn();
    }
}

void MyGameOverScreen::OnBackButton() { ScreenSteps::playGameManagerClick(); }

void MyGameOverScreen::restartBtn() {
    engine::Log::debug("restart button working");
    restartStep(false);
}

void MyGameOverScreen::helpBtn() {
    engine::Log::debug("Help Button");
    toggleHelp();
}

void MyGameOverScreen::soundBtn() { toggleSound(); }

void MyGameOverScreen::goHomeBtn() { ScreenSteps::goHome(); }

} // namespace gd
