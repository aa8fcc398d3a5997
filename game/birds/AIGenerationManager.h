// The bird launcher: owns the pool of birds and the eggs still standing, and throws one bird at
// a time from a launch point toward a random egg. Only the launcher changes its pool: a throw
// takes a bird out, and a bird that comes down tells the launcher (TakeBack), which parks it
// in the pool again.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Registry.h"

namespace gd {

class AIGenerationManager : public engine::Component {
public:
    static void describe(engine::Describe<AIGenerationManager>& d);

    float _minimumDelay = 0, _maximumDelay = 0; // pause range between throws, seconds
    float _delay = 0;                           // pause before the next throw
    float _throwSpeed = 0;
    float _mFlastThroughtTime = 0; // game clock of the last throw
    float _angle = 5.0f;           // launch elevation of NORMAL birds, degrees
    float _straightTime = 2.0f;    // flight time of FAST birds, seconds
    // Running time of a game before its first throw can come, seconds (the throw waits for
    // the running time to pass it).
    float _firstThrowTime = 1.0f;
    std::vector<engine::Ref<engine::GameObject>> _ai;
    engine::Ref<engine::GameObject> _mloadedAI;
    std::vector<engine::Ref<engine::GameObject>> _generationPoints;
    engine::Ref<engine::GameObject> _aiTarget;
    std::vector<engine::Ref<engine::GameObject>> _aiTargets;
    std::vector<engine::Ref<engine::GameObject>> _targetList; // eggs still standing

    void update() override;
    void Init();
    void ReleaseAI();
    void RemoveTarget(engine::GameObject* _mtargetToRemove);

    // The loaded birds, parked and free to be thrown, in pool order.
    const std::vector<engine::Ref<engine::GameObject>>& loadedBirds() const { return _aiList; }
    bool isLoaded(const engine::GameObject* bird) const;
    // A bird of this launcher is back (it left the field, landed or cracked an egg): it goes to
    // the end of the pool unless it is there already.
    void TakeBack(engine::GameObject* bird);
    // Takes a loaded bird out of the pool for a throw placed by hand (tests, tools): the bird is
    // in flight for this launcher, as after ReleaseAI, and comes back through TakeBack.
    void launchByHand(engine::GameObject* bird);

private:
    std::vector<engine::Ref<engine::GameObject>> _aiList; // loaded birds
};

// The launch speed of a ballistic throw; a class-level operation.
class ProjectileVelocity : public engine::Component {
public:
    // Fastest throw, units per second: several times what the field's arcs need.
    static constexpr float kMaxSpeed = 100.0f;
    // Turns objectToMove toward the target, tilts it up by `angle` degrees and returns the speed,
    // at most kMaxSpeed (logged when the arc would need more).
    static float InitialVelocity(engine::Vector3 targetPoint, engine::Transform& objectToMove, float angle);
};

} // namespace gd
