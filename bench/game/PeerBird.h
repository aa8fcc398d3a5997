// PeerBird: one bird of the peer engine's benchmark scene (see PeerScene.json). Launched from
// far down the field on a ballistic arc at a random egg, launched again before each physics
// step once it has passed behind the eggs, fallen under the ground or flown too long; every
// contact that begins is counted. Counts are shared by all birds of the process (the harness
// reads and resets them). Main thread only.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"

namespace engine {
class Rigidbody;
}

namespace gdbench {

class PeerBird final : public engine::Component {
public:
    // Egg x positions (m) the birds aim at; set in the template.
    std::vector<float> _eggX;

    struct Counts {
        long long contacts = 0, relaunches = 0, behind = 0, under = 0, timeout = 0;
    };
    static Counts counts;

    static void describe(engine::Describe<PeerBird>& d);
    void start() override;
    void fixedUpdate() override;
    void onCollisionEnter(const engine::Collision&) override;

private:
    void launch();
    engine::Rigidbody* body_ = nullptr; // this bird's body, found at start
    float flight_ = 0;                  // seconds since the last launch
};

} // namespace gdbench
