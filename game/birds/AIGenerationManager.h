// The bird launcher: owns the pool of birds and the eggs still standing, and throws one bird at
// a time from a launch point toward a random egg.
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
    std::vector<engine::Ref<engine::GameObject>> _aiList; // loaded birds
    engine::Ref<engine::GameObject> _mloadedAI;
    std::vector<engine::Ref<engine::GameObject>> _generationPoints;
    engine::Ref<engine::GameObject> _aiTarget;
    std::vector<engine::Ref<engine::GameObject>> _aiTargets;
    std::vector<engine::Ref<engine::GameObject>> _targetList; // eggs still standing

    void update() override;
    void Init();
    void ReleaseAI();
    void RemoveTarget(engine::GameObject* _mtargetToRemove);

    bool isLoaded(const engine::GameObject* bird) const;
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
