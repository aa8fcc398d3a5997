// StatusOfGame: the single owner of the game state and of the running time of the game in
// play; the one place where a game is started, paused, resumed, restarted and ended.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "game/session/GameStates.h"

namespace gd {

class AIGenerationManager;
class AIGenerationFrequency;
class AIManager;
class ScoreManager;
class ScreenManager;
class SuperFlickManager;

class StatusOfGame : public engine::Component {
public:
    static void describe(engine::Describe<StatusOfGame>& d);

    float _runningTime = 0.0f; // seconds of play of the current game
    _gameStates _currentState = NOT_STARTED;
    static inline engine::ContextRef<StatusOfGame> instance;
    engine::Ref<AIGenerationManager> _aiGenerationManager;
    engine::Ref<AIGenerationFrequency> _aiLevelManager;
    std::vector<engine::Ref<AIManager>> _aiManager;
    engine::Ref<ScoreManager> _scoreManager;
    engine::Ref<ScreenManager> _screenManager;         // shows the game-over screen
    engine::Ref<SuperFlickManager> _superFlickManager; // shows and hides the attempt icons

    void awake() override;
    void update() override;

    void InitializeGame();
    void OnGamePause();
    void OnGameResume();
    void OnGameRestart();
    void OnGameOver();
};

} // namespace gd
