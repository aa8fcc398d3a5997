// Per-game figures for balancing, read from the session, the schedule, the score and the power-ups.
#include "app/PlayReport.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/birds/AIGenerationFrequency.h"
#include "game/birds/AIGenerationManager.h"
#include "game/powerups/PowerUpsCreationManager.h"
#include "game/powerups/SuperFlickManager.h"
#include "game/session/PlayStats.h"
#include "game/session/ScoreManager.h"
#include "game/session/StatusOfGame.h"

namespace gd {

// Follows a game by comparing its state after each frame with what was seen the frame before, and
// appends one JSON line for it to the stats file. Differences in time, birds and eggs are added to
// the schedule row in force, while first occurrences are kept as running times. observe opens a
// game and updates it, gameOver writes it as ended, and close writes one still in play. They share
// game_, which is empty while no game is being followed.
bool PlayReport::open(const std::string& path) {
    out_.open(path, std::ios::app);
    return static_cast<bool>(out_);
}

void PlayReport::observe() {
    StatusOfGame* status = StatusOfGame::instance.get();
    if (!status) return;
    AIGenerationManager* launcher = status->_aiGenerationManager.get();
    AIGenerationFrequency* schedule = status->_aiLevelManager.get();
    ScoreManager* score = ScoreManager::instance.get();
    if (!launcher || !schedule || !score) return;
    const float t = status->runningTime();
    const int eggs = static_cast<int>(launcher->_targetList.size());

    // A game begins when play starts with the running time back at its start.
    if (game_ && t < game_->lastTime) game_.reset();
    // A game dropped just above, because its running time fell back, gets no line. A new one opens
    // only in the RUNNING state.
    if (!game_) {
        if (status->currentState() != RUNNING) return;
        Game g;
        for (const auto& row : schedule->_aiGenerationLevels) g.levels.push_back({row._name, 0, 0, 0});
        // The PlayStats counters are not reset here, so a game's own figures are differences from
        // these starting values.
        g.thrownAtStart = g.thrown = PlayStats::current().birdsThrown;
        g.flicksAtStart = PlayStats::current().flicks;
        g.eggs = eggs;
        g.lastTime = t;
        g.stock = SuperFlickManager::stock();
        icons_ = {};
        engine::Engine::current().forEachObject([this](engine::GameObject& o) {
            if (!icons_)
                if (auto* c = o.getComponent<PowerUpsCreationManager>()) icons_ = c;
        });
        if (icons_) g.iconAtStart = icons_->_mLoadedIcon;
        game_ = std::move(g);
    }
    Game& g = *game_;
    // Past the end of a short table the launcher keeps the last row's pauses.
    int row = std::min(schedule->_currentDifficulty, static_cast<int>(g.levels.size()) - 1);
    // An empty table gives row -1 and no level is credited. With 5 rows, a difficulty of 7 counts
    // towards row 4.
    if (row >= 0) {
        Level& level = g.levels[static_cast<std::size_t>(row)];
        level.seconds += t - g.lastTime;
        level.thrown += PlayStats::current().birdsThrown - g.thrown;
        // Only a fall in the egg count is a loss: 5 to 3 adds 2, 3 to 5 adds nothing.
        level.lost += std::max(0, g.eggs - eggs);
    }
    // The remembered values move on only after the differences above were taken.
    g.thrown = PlayStats::current().birdsThrown;
    g.eggs = eggs;
    g.lastTime = t;
    g.score = score->GetScore();
    // Multipliers 2 to 4 fill slots 0 to 2; a jump from 1 to 3 stamps the first two with the same
    // time.
    for (int m = 2; m <= 4; ++m)
        if (score->scoreMultiplier() >= m && !g.multiplier[m - 2]) g.multiplier[m - 2] = t;
    const int stock = SuperFlickManager::stock();
    if (stock > g.stock && !g.superFlickEarned) g.superFlickEarned = t;
    g.stock = stock;
    if (SuperFlickManager* sf = status->_superFlickManager.get(); sf && sf->isActive && !g.superFlick) g.superFlick = t;
    if (SlowMotionManager* sm = SlowMotionManager::instance.get(); sm && sm->mbActive && !g.slowMotion)
        g.slowMotion = t;
    if (icons_ && icons_->_mLoadedIcon && icons_->_mLoadedIcon.get() != g.iconAtStart.get() && !g.powerUpIcon)
        g.powerUpIcon = t;
}

void PlayReport::gameOver() {
    // The game over arrives during a frame, before that frame's regular observe, so a last reading
    // is taken first.
    observe();
    if (game_) finish(*game_, true);
    game_.reset();
}

void PlayReport::close() {
    if (game_) finish(*game_, false);
    game_.reset();
}

void PlayReport::finish(const Game& g, bool ended) {
    if (!out_) return;
    // Something that never happened is written as null, which keeps it apart from time 0.
    auto when = [](const std::optional<float>& v) { return v ? nlohmann::json(*v) : nlohmann::json(nullptr); };
    nlohmann::json j;
    j["game"] = ++gameNumber_;
    j["ended"] = ended;
    j["seconds"] = g.lastTime;
    j["score"] = g.score;
    j["flicks"] = PlayStats::current().flicks - g.flicksAtStart;
    j["birdsThrown"] = g.thrown - g.thrownAtStart;
    int lost = 0;
    nlohmann::json levels = nlohmann::json::array();
    for (std::size_t i = 0; i < g.levels.size(); ++i) {
        const Level& l = g.levels[i];
        lost += l.lost;
        levels.push_back(
            {{"row", i}, {"name", l.name}, {"seconds", l.seconds}, {"thrown", l.thrown}, {"lost", l.lost}});
    }
    j["eggsLost"] = lost;
    j["levels"] = std::move(levels);
    j["multiplier2"] = when(g.multiplier[0]);
    j["multiplier3"] = when(g.multiplier[1]);
    j["multiplier4"] = when(g.multiplier[2]);
    j["superFlickEarned"] = when(g.superFlickEarned);
    j["superFlick"] = when(g.superFlick);
    j["slowMotion"] = when(g.slowMotion);
    j["powerUpIcon"] = when(g.powerUpIcon);
    // Cleared so that an older error is not blamed for this write; std::endl flushes, so a failure
    // shows at once. The first reason is kept.
    errno = 0;
    out_ << j.dump() << std::endl;
    if (!out_ && writeError_.empty()) writeError_ = errno ? std::generic_category().message(errno) : "write failed";
}

} // namespace gd
