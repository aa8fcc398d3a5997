// LevelStats: level and session counters.
#include "framework/analytics/LevelStats.h"

#include "engine/core/FieldCodec.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/prefs/Preferences.h"
#include "framework/analytics/Integration.h"
#include "framework/analytics/SingleInstance.h"
#include "framework/session/GameSession.h"

namespace gd {

namespace P = engine::Preferences;

// Keeps the counts of levels and sessions played in the preferences and reports each new total. A
// finished game enters through UpdateLevelPlayed, which stores the new counts and then hands them
// to Integration if one is published. Awake has to come before start, because start loads the
// saved level total only into the published instance.
void LevelStats::describe(engine::Describe<LevelStats>& d) {
    d.field("levelsPlayed", &LevelStats::levelsPlayed)
        .field("difficulty", &LevelStats::difficulty)
        .field("Level_Based_Game", &LevelStats::Level_Based_Game)
        .field("Session_Based_Game", &LevelStats::Session_Based_Game);
}

void LevelStats::awake() {
    if (!keepSingleInstance(*this, instance)) return;
    sessions_ = GameSession::published().connect([this](GameSession& session) { join(session); });
    if (GameSession* session = GameSession::instance.get()) join(*session);
}

void LevelStats::join(GameSession& session) {
    gameOver_ = session.gameOver.connect([this] { UpdateLevelPlayed("", 0); });
}

void LevelStats::start() {
    if (instance.get() == this) levelsPlayed = P::getInt("LevelsPlayed", 0);
}

void LevelStats::onDestroy() {
    if (instance.get() == this) instance.reset();
}

void LevelStats::UpdateLevelPlayed(const std::string& diff, std::int32_t level) {
    Integration* integration = Integration::instance.get();
    // The number comes first: level 12 with "Easy" gives the key "12Easy". A non-zero value under
    // that key marks the level as counted, so playing it again leaves levelsPlayed alone.
    std::string key = std::to_string(level) + diff;
    if (P::getInt(key, 0) == 0 && Level_Based_Game) {
        P::setInt(key, 1);
        levelsPlayed = engine::incrementSaturating(levelsPlayed);
        P::setInt("LevelsPlayed", levelsPlayed);
        engine::Log::debug("Levels played   " + std::to_string(levelsPlayed));
        if (integration) integration->OnLevelReached(levelsPlayed);
    } else {
        // Also reached when Level_Based_Game is off, whether or not the level was played before.
        engine::Log::debug("level completed previously");
    }
    if (Session_Based_Game) {
        // Unlike levels, a repeated game counts here again.
        std::int32_t s = engine::incrementSaturating(P::getInt("SessionsPlayed", 0));
        P::setInt("SessionsPlayed", s);
        engine::Log::debug(std::to_string(s));
        if (integration) integration->OnSessionReached(s);
    }
}

} // namespace gd
