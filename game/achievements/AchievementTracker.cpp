// What earns each achievement.
#include "game/achievements/AchievementTracker.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/core/FieldCodec.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/prefs/Preferences.h"
#include "framework/social/Achievements.h"
#include "game/birds/AIGenerationManager.h"
#include "game/powerups/PowerUpsCreationManager.h"
#include "game/powerups/SuperFlickManager.h"
#include "game/session/PlayStats.h"
#include "game/session/ScoreManager.h"
#include "game/session/StatusOfGame.h"

namespace gd {

// Only the link to the game status and the thresholds are described; the counters that follow a
// game stay private and start from their initial values.
void AchievementTracker::describe(engine::Describe<AchievementTracker>& d) {
    d.field("_status", &AchievementTracker::_status)
        .field("_sweepBirds", &AchievementTracker::_sweepBirds)
        .field("_untouchedSeconds", &AchievementTracker::_untouchedSeconds)
        .field("_marathonSeconds", &AchievementTracker::_marathonSeconds)
        .field("_birdsInAll", &AchievementTracker::_birdsInAll)
        .field("_gamesInAll", &AchievementTracker::_gamesInAll);
}

// Static, so the daily challenge can call it without a tracker in its scene.
void AchievementTracker::dailyChallengePlayed() { Achievements::earn("daily_played"); }

void AchievementTracker::start() {
    if (StatusOfGame* status = _status.get()) onGameOver_ = status->gameOver.connect([this] { gameOver(); });
}

// The PlayStats counters run on across games, so a game's share is the difference from the values
// noted here: 40 flicks at the start and 43 now make 3.
void AchievementTracker::newGame() {
    flicksFrom_ = PlayStats::current().flicks;
    closeFrom_ = PlayStats::current().closeFlicks;
    sweepFrom_ = -1;
}

void AchievementTracker::update() {
    StatusOfGame* status = _status.get();
    if (!status || status->currentState() != RUNNING) return;
    // A game left without a game over shows as a running time that drops, say from 35.2 to 0.1.
    // The -1 set at first and by gameOver() covers the other starts.
    if (status->runningTime() < lastRunningTime_ || lastRunningTime_ < 0) newGame();
    lastRunningTime_ = status->runningTime();

    // Nothing here remembers what was earned, so earn() is called again on every frame the
    // condition holds.
    if (PlayStats::current().flicks > flicksFrom_) Achievements::earn("first_flick");
    if (PlayStats::current().closeFlicks > closeFrom_) Achievements::earn("close_call");
    if (const ScoreManager* score = status->_scoreManager.get()) {
        if (score->GetScore() >= 1000) Achievements::earn("score_1000");
        if (score->GetScore() >= 10000) Achievements::earn("score_10000");
        if (score->scoreMultiplier() >= 4) Achievements::earn("multiplier_4");
    }
    // The first frame that sees the super flick active only notes the flick count. With
    // _sweepBirds at 3 and 12 noted, the achievement comes at 15; the end of the super flick drops
    // the note.
    if (const SuperFlickManager* super = status->_superFlickManager.get()) {
        if (!super->isActive)
            sweepFrom_ = -1;
        else if (sweepFrom_ < 0)
            sweepFrom_ = PlayStats::current().flicks;
        else if (PlayStats::current().flicks - sweepFrom_ >= _sweepBirds)
            Achievements::earn("super_sweep");
    }
    if (const SlowMotionManager* slow = SlowMotionManager::instance.get(); slow && slow->mbActive)
        Achievements::earn("slow_motion");
    if (status->runningTime() >= _marathonSeconds) Achievements::earn("five_minutes");
    // Untouched means that as many targets are left as there were. The empty check keeps a
    // launcher without targets from passing as 0 == 0.
    if (const AIGenerationManager* launcher = status->_aiGenerationManager.get();
        launcher && status->runningTime() >= _untouchedSeconds && !launcher->_aiTargets.empty() &&
        launcher->_targetList.size() == launcher->_aiTargets.size())
        Achievements::earn("untouched");
}

void AchievementTracker::gameOver() {
    StatusOfGame* status = _status.get();
    const int games = engine::incrementSaturating(engine::Preferences::getInt(kGamesKey, 0));
    engine::Preferences::setInt(kGamesKey, games);
    // Kept below the largest int32, as the other stored counters are.
    const std::int64_t sum = static_cast<std::int64_t>(std::max(0, engine::Preferences::getInt(kBirdsKey, 0))) +
                             std::max(0, PlayStats::current().flicks - flicksFrom_);
    // The sum is made in 64 bits so that it cannot overflow before the clamp, and a negative
    // stored count is taken as 0. With 95 stored and 7 flicked, 102 is saved and passes the
    // default 100.
    const int birds = static_cast<int>(std::min<std::int64_t>(sum, std::numeric_limits<std::int32_t>::max()));
    engine::Preferences::setInt(kBirdsKey, birds);
    if (games >= _gamesInAll) Achievements::earn("games_10");
    if (birds >= _birdsInAll) Achievements::earn("birds_100");
    // bestScore() must still hold the earlier best here: once raised to this score, the strict
    // comparison would fail.
    if (const ScoreManager* score = status ? status->_scoreManager.get() : nullptr)
        if (score->GetScore() > 0 && score->GetScore() > score->bestScore()) Achievements::earn("new_best");
    // Moving the base stops a second game-over signal from adding the same birds again, and the -1
    // makes the next running frame call newGame().
    flicksFrom_ = PlayStats::current().flicks;
    lastRunningTime_ = -1.0f;
}

} // namespace gd
