// AchievementTracker: watches the game and earns the achievements of content/achievements.json
// (framework/social/Achievements.h keeps, sends and shows them). One in the game scene. What earns
// each, in the list's order:
//
//   first_flick   a bird flicked                 score_1000    1 000 points in one game
//   close_call    a bird flicked by the eggs     multiplier_4  a multiplier of 4
//   super_sweep   _sweepBirds birds in one super flick
//   slow_motion   the slow-motion icon caught    untouched     _untouchedSeconds of a game, no egg cracked
//   score_10000   10 000 points in one game      five_minutes  _marathonSeconds of one game
//   new_best      a game over above the best score (the game-over screen's NEW BEST)
//   birds_100     _birdsInAll birds flicked over every game ("AchievementBirds")
//   games_10      _gamesInAll games played ("AchievementGames")
//   daily_played  a daily challenge played: its game calls dailyChallengePlayed()
//
// Conditions of play are read every frame while the game runs; the counters move at each game
// over. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/Signal.h"

namespace gd {

class StatusOfGame;

class AchievementTracker final : public engine::Component {
public:
    static void describe(engine::Describe<AchievementTracker>& d);

    engine::Ref<StatusOfGame> _status;
    int _sweepBirds = 3;
    float _untouchedSeconds = 60.0f;
    float _marathonSeconds = 300.0f;
    int _birdsInAll = 100;
    int _gamesInAll = 10;

    void start() override;
    void update() override;

    // The daily challenge's hook: its game calls this once it has been played (ended).
    static void dailyChallengePlayed();

    static constexpr const char* kBirdsKey = "AchievementBirds";
    static constexpr const char* kGamesKey = "AchievementGames";

private:
    void newGame();
    void gameOver();
    engine::Connection onGameOver_;
    float lastRunningTime_ = -1.0f; // a running time that falls back means a new game
    int flicksFrom_ = 0;            // PlayStats::current().flicks when this game began
    int closeFrom_ = 0;             // PlayStats::current().closeFlicks when this game began
    int sweepFrom_ = -1;            // PlayStats::current().flicks when the running super flick began; -1: none runs
};

} // namespace gd
