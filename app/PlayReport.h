// Per-game figures for balancing: watched after every frame from the game's own state, one JSON
// line per game, written when its session tells of its game over (see docs/balancing.md for the
// keys).
#pragma once

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace gd {

class PowerUpsCreationManager;

class PlayReport {
public:
    // Appends to `path`; false when it cannot be opened.
    bool open(const std::string& path);
    // After every frame: the figures of the game in play.
    void observe();
    // The game in play ended (its session's game over): its line is written and flushed now.
    void gameOver();
    // At the end of the run: a game still in play is written with "ended": false.
    void close();
    // Why a line could not be written ("" while every line was); lines after it are lost.
    const std::string& writeError() const { return writeError_; }

private:
    struct Level {
        std::string name;
        double seconds = 0;
        int thrown = 0, lost = 0;
    };
    struct Game {
        std::vector<Level> levels;
        std::optional<float> multiplier[3]; // running time at which x2, x3, x4 came first
        std::optional<float> superFlickEarned, superFlick, slowMotion, powerUpIcon;
        int stock = 0; // super flick attempts in store
        // The scene's slow-motion icon when the game began: one icon per scene, so an earlier
        // game's icon is not this game's.
        engine::Ref<engine::GameObject> iconAtStart;
        int thrownAtStart = 0, flicksAtStart = 0;
        int thrown = 0, eggs = 0;
        float lastTime = 0;
        int score = 0;
    };
    void finish(const Game& g, bool ended);

    std::ofstream out_;
    std::string writeError_;
    std::optional<Game> game_;
    engine::Ref<PowerUpsCreationManager> icons_;
    int gameNumber_ = 0;
};

} // namespace gd
