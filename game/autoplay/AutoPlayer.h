// AutoPlayer: a built-in player for unattended runs. It watches the birds in flight and
// swipes across them through the input layer, as a person would, with a human-like reaction
// point and an occasional miss so that games end. It starts a game when none is running.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Registry.h"

namespace gd {

class AutoPlayer : public engine::Component {
public:
    static void describe(engine::Describe<AutoPlayer>& d);

    float missChance = 0.12f;     // share of birds it lets through
    float nearestFlickZ = 6.0f;   // it reacts somewhere between these depths
    float farthestFlickZ = 45.0f;
    float swipeCooldown = 0.2f;   // seconds between swipes (real time)
    float restartDelay = 2.0f;    // seconds on the game-over state before playing again

    void update() override;

    int swipes() const { return swipes_; }

private:
    struct Plan {
        const engine::GameObject* bird;
        float flickZ;  // depth at which it swipes this bird
        bool ignore;   // a miss
    };
    Plan& planFor(const engine::GameObject* bird);
    void swipeAcross(engine::Vector3 screenPoint);

    std::vector<Plan> plans_;
    float busyUntil_ = 0;
    float gameOverSince_ = -1;
    int swipes_ = 0;
};

} // namespace gd
