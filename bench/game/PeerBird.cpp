// The peer scene's bird: launch, recycling and contact count.
#include "bench/game/PeerBird.h"

#include "engine/core/FieldCodec.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"

namespace gdbench {

namespace {
// Throws a bird at an egg and decides when to throw it again. The first throw is made in start,
// once the body is looked up; after that fixedUpdate adds up flight time and checks the position.
// A relaunch moves the same object and resets its motion, so the number of birds stays constant.
constexpr float kLaunchZ = 40.0f;
constexpr float kEggZ = 0.0f;
constexpr float kBehindZ = -4.0f;  // passed behind the eggs
constexpr float kUnderY = -3.0f;   // fell off the ground
constexpr float kMaxFlight = 5.0f; // a bird resting in front of the eggs is recycled too
constexpr float kGravity = 9.8f;
} // namespace

PeerBird::Counts PeerBird::counts;

void PeerBird::describe(engine::Describe<PeerBird>& d) { d.field("_eggX", &PeerBird::_eggX); }

void PeerBird::start() {
    body_ = gameObject().getComponent<engine::Rigidbody>();
    launch();
}

void PeerBird::launch() {
    using engine::Random::range;
    engine::Vector3 from{range(-10.0f, 10.0f), range(1.5f, 4.0f), kLaunchZ + range(-2.0f, 2.0f)};
    float eggX = _eggX.empty() ? 0.0f : _eggX[static_cast<std::size_t>(range(0, static_cast<int>(_eggX.size())))];
    engine::Vector3 to{eggX + range(-1.5f, 1.5f), range(0.5f, 2.5f), kEggZ};
    float t = range(1.2f, 2.0f);
    transform().setPosition(from);
    transform().setRotation(engine::Quaternion::identity());
    if (body_) {
        // Solves the arc for arrival after t seconds under gravity of 9.8: from y = 2 to y = 1 in
        // 2 s gives (-1 + 19.6) / 2 = 9.3 m/s upwards.
        body_->setVelocity({(to.x - from.x) / t, (to.y - from.y + 0.5f * kGravity * t * t) / t, (to.z - from.z) / t});
        body_->setAngularVelocity(engine::Vector3::zero());
    }
    // Without this reset a timed-out bird would be relaunched on each following step.
    flight_ = 0;
}

void PeerBird::fixedUpdate() {
    flight_ += engine::Time::fixedDeltaTime();
    engine::Vector3 p = transform().position();
    if (p.z < kBehindZ || p.y < kUnderY || flight_ > kMaxFlight) {
        ++counts.relaunches;
        // The first match wins, so a bird both behind and under counts as behind, and the three
        // reasons add up to relaunches.
        if (p.z < kBehindZ)
            ++counts.behind;
        else if (p.y < kUnderY)
            ++counts.under;
        else
            ++counts.timeout;
        launch();
    }
}

void PeerBird::onCollisionEnter(const engine::Collision&) { ++counts.contacts; }

} // namespace gdbench
