// StatusOfGame: state transitions of a game and its running time.
#include "game/session/StatusOfGame.h"

#include "engine/core/Engine.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/prefs/Preferences.h"
#include "framework/gui/ScreenManager.h"
#include "game/birds/AIGenerationFrequency.h"
#include "game/birds/AIGenerationManager.h"
#include "game/birds/AIManager.h"
#include "game/powerups/SuperFlickManager.h"
#include "game/screens/ScreenSteps.h"
#include "game/session/PlayStats.h"
#include "game/session/ScoreManager.h"

namespace gd {

// Moves a game between its states and makes the birds, the generator, the score, the icons and the
// screens follow. InitializeGame starts the first game, OnGameOver ends one, and RestartNow sets
// RUNNING before OnGameRestart clears the last game's figures. setState is where the transitions
// write the state and emit stateChanged; update adds play time while that state is RUNNING.
// References to collaborators are checked before use, so a scene without one skips that part.
void StatusOfGame::describe(engine::Describe<StatusOfGame>& d) {
    d.field("_runningTime", &StatusOfGame::_runningTime)
        .field("_currentState", &StatusOfGame::_currentState)
        .field("_aiGenerationManager", &StatusOfGame::_aiGenerationManager)
        .field("_aiLevelManager", &StatusOfGame::_aiLevelManager)
        .field("_aiManager", &StatusOfGame::_aiManager)
        .field("_scoreManager", &StatusOfGame::_scoreManager)
        .field("_screenManager", &StatusOfGame::_screenManager)
        .field("_superFlickManager", &StatusOfGame::_superFlickManager)
        .method("InitializeGame", &StatusOfGame::InitializeGame)
        .method("OnGamePause", &StatusOfGame::OnGamePause)
        .method("OnGameResume", &StatusOfGame::OnGameResume)
        .method("OnGameRestart", &StatusOfGame::OnGameRestart)
        .method("OnGameOver", &StatusOfGame::OnGameOver)
        .method("RestartNow", &StatusOfGame::RestartNow)
        .method("RestartAfterTutorial", &StatusOfGame::RestartAfterTutorial);
}

void StatusOfGame::awake() {
    instance = engine::Ref<StatusOfGame>(this);
    GameSession::publish(*this);
}

// nullopt means there is no score manager, which differs from a score of 0.
std::optional<int> StatusOfGame::score() const {
    if (const ScoreManager* manager = ScoreManager::instance.get()) return manager->GetScore();
    return std::nullopt;
}

int StatusOfGame::gamesThisLaunch() const { return PlayStats::current().games; }

void StatusOfGame::update() {
    if (_currentState == RUNNING) _runningTime += engine::Time::deltaTime();
}

void StatusOfGame::InitializeGame() {
    if (_aiGenerationManager) _aiGenerationManager->Init();
    _currentState = RUNNING;
    if (_superFlickManager) _superFlickManager->EnableIcons();
}

void StatusOfGame::OnGamePause() {
    _currentState = PAUSED;
    for (auto& bird : _aiManager)
        if (bird) bird->OnPauseStopAI();
    if (_superFlickManager) _superFlickManager->DisableIcons();
}

void StatusOfGame::OnGameResume() {
    _currentState = RUNNING;
    for (auto& bird : _aiManager)
        if (bird) bird->OnResumeMoveAI();
    if (_superFlickManager) _superFlickManager->EnableIcons();
}

// Leaves the state alone, so the caller has to set RUNNING first, as RestartNow does.
void StatusOfGame::OnGameRestart() {
    _runningTime = 0;
    if (_aiGenerationManager) _aiGenerationManager->Init();
    for (auto& bird : _aiManager)
        if (bird) bird->OnGameRestart();
    if (_aiLevelManager) {
        // Both are cleared before Init, so that it starts from zeroed values and not from the last
        // game's.
        _aiLevelManager->_mfLastUpdateTime = 0;
        _aiLevelManager->_currentDifficulty = 0;
        _aiLevelManager->Init();
    }
    if (_scoreManager) _scoreManager->Init();
    // Cracked eggs are not held in a field here, so they are found by tag; otherwise they would
    // stay into the new game.
    for (engine::GameObject* cracked : engine::GameObject::findGameObjectsWithTag("CrackEgg")) engine::destroy(cracked);
    if (_superFlickManager) _superFlickManager->EnableIcons();
}

void StatusOfGame::OnGameOver() {
    if (_currentState == GAMEOVER) return;
    int score = _scoreManager ? _scoreManager->GetScore() : 0;
    if (engine::Preferences::getInt(ScoreManager::kBestScoreKey, 0) < score)
        engine::Preferences::setInt(ScoreManager::kBestScoreKey, score);
    _currentState = GAMEOVER;
    engine::Log::debug("Game over: " + std::to_string(score) + " points after " + std::to_string(_runningTime) +
                       " s of play");
    // Birds still in flight leave the field, so none crosses the game-over screen.
    for (auto& bird : _aiManager)
        if (bird && _aiGenerationManager && !_aiGenerationManager->isLoaded(&bird->gameObject())) bird->AddInList();
    if (_superFlickManager) {
        _superFlickManager->DisablePowerUp();
        _superFlickManager->DisableIcons();
    }
    if (_screenManager) _screenManager->LoadScreen(ScreenNames::kGameOver);
    ++PlayStats::current().games;
    gameOver.emit();
}

void StatusOfGame::RestartNow() {
    _currentState = RUNNING;
    OnGameRestart();
}

void StatusOfGame::RestartAfterTutorial() { _currentState = RESTART; }

} // namespace gd
