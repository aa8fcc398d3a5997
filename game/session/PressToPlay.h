// PressToPlay: starts a game on a press when none is running, and starts the next one on a
// press after the game is over. The game scene uses it until it has its own screens.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Registry.h"

namespace gd {

class PressToPlay : public engine::Component {
public:
    static void describe(engine::Describe<PressToPlay>& d);

    float _restartDelay = 1.0f; // seconds of real time after a game over before a press counts

    void update() override;

private:
    float gameOverAt_ = -1;
};

} // namespace gd
