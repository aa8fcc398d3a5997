// LevelStats: counts the levels and sessions played and passes the new counts to Integration.
// One instance, kept across scene changes.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"

namespace gd {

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
};

} // namespace gd
