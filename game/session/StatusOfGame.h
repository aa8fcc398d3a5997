// StatusOfGame: the single owner of the game state and of the running time of the game in
// play; the one place where a game is started, paused, resumed, restarted and ended. Nothing
// else writes them: the other actors read them through the const accessors, the screens, birds,
// power-ups and the framework's services (through GameSession) call its operations, and
// layouts set the fields by name through the registry (as a scene loads: no event). The actors
// whose rules follow the state read it in their own step; the end of a game is told through
// GameSession::gameOver.
#pragma once

#include <vector>

#include "engine/core/Registry.h"
#include "framework/session/GameSession.h"
#include "game/session/GameStates.h"

namespace gd {

class AIGenerationManager;
class AIGenerationFrequency;
class AIManager;
class ScoreManager;
class ScreenManager;
class SuperFlickManager;

class StatusOfGame : public GameSession {
public:
    static void describe(engine::Describe<StatusOfGame>& d);

    static inline engine::ContextRef<StatusOfGame> instance;
    engine::Ref<AIGenerationManager> _aiGenerationManager;
    engine::Ref<AIGenerationFrequency> _aiLevelManager;
    std::vector<engine::Ref<AIManager>> _aiManager;
    engine::Ref<ScoreManager> _scoreManager;
    engine::Ref<ScreenManager> _screenManager;         // shows the game-over screen
    engine::Ref<SuperFlickManager> _superFlickManager; // shows and hides the attempt icons

    void awake() override;
    void update() override;

    _gameStates currentState() const { return _currentState; }
    float runningTime() const override { return _runningTime; } // seconds of play of this game

    // The operations, each a whole transition (callers check the state they come from).
    void InitializeGame(); // NOT_STARTED: the first game of the scene
    void OnGamePause();
    void OnGameResume();
    void OnGameRestart(); // the state already RUNNING
    void OnGameOver();    // idempotent in GAMEOVER
    // Play again at once: the state becomes RUNNING, then OnGameRestart.
    void RestartNow();
    // A restart that waits for the tutorial: the state becomes RESTART; the tutorial's last page
    // completes it with RestartNow.
    void RestartAfterTutorial();

    // GameSession, for the framework.
    bool running() const override { return _currentState == RUNNING; }
    bool paused() const override { return _currentState == PAUSED; }
    std::optional<int> score() const override;
    int gamesThisLaunch() const override;
    void pause() override { OnGamePause(); }

private:
    float _runningTime = 0.0f; // seconds of play of the current game
    _gameStates _currentState = NOT_STARTED;
};

} // namespace gd
