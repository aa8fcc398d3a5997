// LevelStats: counts the levels and sessions played and passes the new counts to Integration.
// One instance, kept across scene changes; it hears each game scene's session (GameSession) and
// counts a game played at each of its game overs.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/core/Signal.h"

namespace gd {

class GameSession;

class LevelStats : public engine::Component {
public:
    static void describe(engine::Describe<LevelStats>& d);

    void awake() override;
    void start() override;
    void onDestroy() override;

    // One game played: `diff` is a level name, `level` its number.
    void UpdateLevelPlayed(const std::string& diff, std::int32_t level);

    std::int32_t levelsPlayed = 0;
    std::string difficulty;
    bool Level_Based_Game = false;
    bool Session_Based_Game = false;

    static inline engine::ContextRef<LevelStats> instance;

private:
    // Listens to `session`'s game overs (a game played with no level name).
    void join(GameSession& session);

    engine::Connection sessions_; // each session as it is published
    engine::Connection gameOver_; // the session joined last
};

} // namespace gd
