// The bird launcher: the launch condition, a throw, and the ballistic launch speed.
#include "game/birds/AIGenerationManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/FieldCodec.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/birds/AIManager.h"
#include "game/session/PlayStats.h"
#include "game/session/StatusOfGame.h"

namespace gd {

using engine::GameObject;
using engine::Ref;
using engine::Vector3;

// Throws pooled birds at the eggs still standing. Init has to run first: it fills the pool and the
// egg list from the layout, and while either is empty update launches nothing. Once the pause is
// over, update calls ReleaseAI, which draws a launch point, a bird and an egg, gives the bird's
// body its velocity and draws the next pause. Birds come back through TakeBack and eggs leave
// through RemoveTarget, so both lists change between throws.
void AIGenerationManager::describe(engine::Describe<AIGenerationManager>& d) {
    d.field("_minimumDelay", &AIGenerationManager::_minimumDelay)
        .field("_maximumDelay", &AIGenerationManager::_maximumDelay)
        .field("_delay", &AIGenerationManager::_delay)
        .field("_throwSpeed", &AIGenerationManager::_throwSpeed)
        .field("_mFlastThroughtTime", &AIGenerationManager::_mFlastThroughtTime)
        .field("_angle", &AIGenerationManager::_angle)
        .field("_straightTime", &AIGenerationManager::_straightTime)
        .field("_firstThrowTime", &AIGenerationManager::_firstThrowTime)
        .field("_ai", &AIGenerationManager::_ai)
        .field("_generationPoints", &AIGenerationManager::_generationPoints)
        .field("_aiTarget", &AIGenerationManager::_aiTarget)
        .field("_aiTargets", &AIGenerationManager::_aiTargets)
        .method("Init", &AIGenerationManager::Init)
        .method("ReleaseAI", &AIGenerationManager::ReleaseAI);
}

bool AIGenerationManager::isLoaded(const GameObject* bird) const {
    return std::any_of(_aiList.begin(), _aiList.end(), [bird](const Ref<GameObject>& r) { return r.get() == bird; });
}

// The membership test makes a repeated report harmless; a bird listed twice could be drawn again
// while still in flight.
void AIGenerationManager::TakeBack(GameObject* bird) {
    if (bird && !isLoaded(bird)) _aiList.push_back(Ref<GameObject>(bird));
}

// Setting the back reference matters as much as leaving the pool: AIManager::inPool counts a bird
// without a launcher as parked, so it would be neither recycled nor flicked.
void AIGenerationManager::launchByHand(GameObject* bird) {
    std::erase_if(_aiList, [bird](const Ref<GameObject>& r) { return r.get() == bird; });
    if (auto* ai = bird ? bird->getComponent<AIManager>() : nullptr)
        ai->_myGenerationManager = Ref<AIGenerationManager>(this);
}

void AIGenerationManager::update() {
    StatusOfGame* status = StatusOfGame::instance.get();
    if (!status || status->currentState() != RUNNING) return;
    // The pause runs on the game clock, the opening wait on the session's running time. After a
    // throw at 10 s with _delay 1.5, the next can come from 11.5 s.
    if (engine::Time::time() - _mFlastThroughtTime >= _delay && status->runningTime() > _firstThrowTime &&
        !_targetList.empty() && !_aiList.empty())
        ReleaseAI();
}

void AIGenerationManager::ReleaseAI() {
    // Birds or eggs destroyed behind our back are dropped from the lists first.
    std::erase_if(_aiList, [](const Ref<GameObject>& r) { return !r; });
    std::erase_if(_targetList, [](const Ref<GameObject>& r) { return !r; });
    if (_generationPoints.empty() || _aiList.empty() || _targetList.empty()) return;

    // Stamped before the launch point is checked, so an empty point slot costs another wait of the
    // same _delay while the bird stays in the pool.
    _mFlastThroughtTime = engine::Time::time();
    int a = engine::Random::range(0, static_cast<int>(_generationPoints.size()));
    int b = engine::Random::range(0, static_cast<int>(_aiList.size()));
    GameObject* bird = _aiList[static_cast<std::size_t>(b)].get();
    _mloadedAI = Ref<GameObject>(bird);
    GameObject* point = _generationPoints[static_cast<std::size_t>(a)].get();
    if (!point) return;
    engine::Transform& launch = point->transform();

    auto* body = bird->getComponent<engine::Rigidbody>();
    auto* ai = bird->getComponent<AIManager>();
    bird->transform().setPosition(launch.position());
    bird->transform().setRotation(engine::Quaternion::identity());
    if (body) {
        body->setKinematic(false);
        // Leftover spin would keep AIManager::update from turning the bird along its flight.
        body->setAngularVelocity(Vector3::zero());
    }
    if (ai) ai->_myGenerationManager = Ref<AIGenerationManager>(this);
    _aiList.erase(_aiList.begin() + b);

    int t = engine::Random::range(0, static_cast<int>(_targetList.size()));
    Vector3 target = _targetList[static_cast<std::size_t>(t)]->transform().position();
    Vector3 direction;
    if (ai && ai->_typeOfAI == FAST) {
        // The negated comparison also catches NaN, for which _straightTime <= 0 would be false.
        if (!(_straightTime > 0.0f) || !std::isfinite(_straightTime)) {
            // A flight time of 0 (or worse) from the layout would send an infinite speed into
            // physics and leave the bird hanging at the launch point; the default stands in.
            engine::Log::warning("AIGenerationManager on '" + gameObject().name() +
                                 "': _straightTime must be a positive number of seconds (was " +
                                 std::to_string(_straightTime) + "); using 2");
            _straightTime = 2.0f;
        }
        float length = Vector3::distance(launch.position(), target);
        // A FAST bird covers a straight line in a fixed time: 60 units in 2 s gives 30 units/s.
        // Gravity goes off below, or the bird would sag under that line.
        _throwSpeed = length / _straightTime;
        if (body) body->setUseGravity(false);
        direction = length > 0.00001f ? (target - launch.position()) / length : Vector3::zero();
    } else {
        // InitialVelocity also turns and tilts the launch point, so forward() must be read after
        // it.
        _throwSpeed = ProjectileVelocity::InitialVelocity(target, launch, _angle);
        direction = launch.forward();
    }
    if (body) body->setVelocity(direction * _throwSpeed);
    _delay = engine::Random::range(_minimumDelay, _maximumDelay);
    ++PlayStats::current().birdsThrown;
}

// Rebuilds both lists from the layout, which also serves a restart: cracked eggs are shown again
// and birds in flight return to the pool. Empty slots are skipped.
void AIGenerationManager::Init() {
    _targetList.clear();
    for (auto& egg : _aiTargets) {
        if (!egg) continue;
        egg->setActive(true);
        if (auto* c = egg->getComponent<engine::Collider>()) c->setEnabled(true);
        _targetList.push_back(egg);
    }
    _aiList.clear();
    for (auto& bird : _ai) {
        if (!bird) continue;
        bird->setActive(true);
        if (auto* body = bird->getComponent<engine::Rigidbody>()) body->setKinematic(true);
        bird->transform().setPosition({0, 0, -100});
        _aiList.push_back(bird);
    }
    for (auto& p : _generationPoints) {
        if (!p) continue;
        if (_aiTarget) p->transform().lookAt(_aiTarget->transform().position());
        Vector3 e = p->transform().eulerAngles();
        // Keeps the heading but replaces the pitch. Negative x tilts up, so an _angle of 5 leaves
        // the point looking 5 degrees above level.
        p->transform().setEulerAngles({-_angle, e.y, e.z});
    }
}

void AIGenerationManager::RemoveTarget(GameObject* egg) {
    if (!egg) return;
    if (auto* c = egg->getComponent<engine::Collider>()) c->setEnabled(false);
    std::erase_if(_targetList, [egg](const Ref<GameObject>& r) { return r.get() == egg; });
}

// Solves the arc for its speed: the root of L * g * cos(phi)^2 / k, where phi is the target's
// angle above or below level and k depends on phi and the launch angle. For a level target 40
// units away, 45 degrees and gravity 10, k is 1 and the speed is 20.
float ProjectileVelocity::InitialVelocity(Vector3 targetPoint, engine::Transform& objectToMove, float angle) {
    constexpr float kDeg = engine::kPi / 180.0f;
    constexpr float kRad = 57.29578f;
    Vector3 p = objectToMove.position();
    // Looking at a point of the launcher's own height keeps forward level, so phi is measured from
    // the horizontal; the tilt must therefore come after phi.
    objectToMove.lookAt({targetPoint.x, p.y, targetPoint.z});
    Vector3 d = targetPoint - p;
    float len = d.magnitude();
    d = len > 0.00001f ? d / len : Vector3::zero();
    Vector3 forward = objectToMove.forward();
    float denom = std::sqrt(d.sqrMagnitude() * forward.sqrMagnitude());
    float phi = denom < 1e-15f ? 0.0f : std::acos(std::clamp(Vector3::dot(d, forward) / denom, -1.0f, 1.0f)) * kRad;
    objectToMove.rotate(Vector3{-angle, 0, 0});
    float s = std::sin(phi * kDeg);
    float k =
        targetPoint.y > p.y ? std::sin((2.0f * angle - phi) * kDeg) - s : s + std::sin((2.0f * angle + phi) * kDeg);
    float g = std::fabs(engine::Physics::gravity().y);
    float c = std::cos(phi * kDeg);
    float L = Vector3::distance(p, targetPoint);
    float speed = std::sqrt(std::fabs(c * c * L * g / k));
    if (!std::isfinite(speed)) {
        // The elevation equals the target's: no arc at this angle reaches it.
        engine::Log::warning("InitialVelocity: no arc at " + std::to_string(angle) + " degrees reaches the target");
        return 0.0f;
    }
    // At 5 degrees toward a target 4.9 degrees up and 50 units away, k is about 0.0035, and
    // gravity 10 would ask for some 378 units/s.
    if (speed > ProjectileVelocity::kMaxSpeed) {
        // Nearly level with the target: the arc needs a speed no throw should have.
        engine::Log::warning("InitialVelocity: " + std::to_string(speed) + " units/s at " + std::to_string(angle) +
                             " degrees; capped to " + std::to_string(ProjectileVelocity::kMaxSpeed));
        return ProjectileVelocity::kMaxSpeed;
    }
    return speed;
}

} // namespace gd
