// The physics simulation (Bullet underneath) as an engine system, and ray casts.
//
// Each fixed step of the engine is one simulation step of exactly fixedDeltaTime:
//  1. transforms moved by game code since the last step teleport their bodies and static
//     colliders there (kinematic bodies follow their transform this way);
//  2. the simulation steps;
//  3. dynamic bodies write their placement and velocities back;
//  4. pairs of colliders that started touching in this step (overlapping, or closer than
//     Bullet's contact threshold of about 2 cm) are reported once, to every
//     component of each side's object (the body's object for a collider on a body):
//     onTriggerEnter(other) when either collider is a trigger, else onCollisionEnter(Collision).
//     A pair that separates and touches again is reported again. Pairs of which neither side
//     moves (static or kinematic) are never reported, unless one of them is a trigger and one
//     has a Rigidbody. A contact whose collider left the simulation during an earlier hook of
//     the same step is dropped.
// Ray casts and syncTransforms() see placements set by game code since the last step.
// Gravity comes from the scene setting "gravity" ([x, y, z], default (0, -9.81, 0)) when a
// scene loads, or from setGravity.
// Layers: colliders touch according to their objects' layers (GameObject::layer; a collider on
// a body goes by the body's object). Every pair of layers touches unless ignored with
// ignoreLayerCollision or the scene setting "ignoreLayerCollisions" ([[a, b], ...], applied when
// a scene loads, replacing the previous scene's). Ray casts see every layer. A change of an
// object's layer takes effect at the next step.
//
// Add the world to the engine before creating physics components (install() does). It does
// not own components; components leave it in onDisable/onDestroy, and a world removed from
// the engine lets go of the components still registered.
#pragma once

#include <limits>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Ray.h"

namespace engine {

class Collider;
class Rigidbody;

// One ray hit. Pointers are valid until the objects are destroyed.
struct RaycastHit {
    Vector3 point;      // world position of the hit
    Vector3 normal;     // unit surface normal at the hit
    float distance = 0; // from the ray origin along the normalised direction
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr; // the collider's object
    Rigidbody* rigidbody = nullptr;   // the body the collider belongs to; nullptr if static
};

inline constexpr float kInfiniteDistance = std::numeric_limits<float>::infinity();

class PhysicsWorld final : public EngineSystem {
public:
    static constexpr Vector3 kDefaultGravity{0.0f, -9.81f, 0.0f};

    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The engine's world, adding one (owned by the engine) if it has none.
    static PhysicsWorld& install(Engine& engine);
    // The current engine's world, or nullptr.
    static PhysicsWorld* find();

    void fixedStep(float fixedDeltaTime) override;
    void sceneLoaded(Scene& scene) override;

    // m/s^2; non-finite values are refused with a warning.
    Vector3 gravity() const;
    void setGravity(Vector3 g);

    // Nearest hit along the ray within maxDistance (no limit by default), triggers included.
    // A ray whose direction is zero or not finite hits nothing (with a warning).
    bool raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfiniteDistance);
    // Every collider the ray crosses within maxDistance, nearest first.
    std::vector<RaycastHit> raycastAll(const Ray& ray, float maxDistance = kInfiniteDistance);

    // Whether colliders on layers a and b (0..31) touch; out-of-range layers are refused with
    // a warning.
    void ignoreLayerCollision(int a, int b, bool ignore = true);
    bool layerCollisionIgnored(int a, int b) const;

    // Applies placements and settings changed by game code now (steps and queries do this
    // themselves).
    void syncTransforms();

    // Bodies and colliders currently in the simulation (for tests and diagnostics).
    int bodyCount() const;
    int colliderCount() const;

    // World-space lines that show the colliders (wireframes, drawn from the simulation's own
    // shapes) and the contact points of the last step (a short line along each normal), for
    // the developer overlay. Replaces the contents of `out`.
    struct DebugLine {
        Vector3 from, to;
        bool contact; // part of a contact point, else of a collider
    };
    void debugLines(std::vector<DebugLine>& out);

    struct Impl; // internal

private:
    friend class Rigidbody;
    friend class Collider;
    void addBody(Rigidbody& body);
    void removeBody(Rigidbody& body);
    void addCollider(Collider& collider);
    void removeCollider(Collider& collider);

    std::unique_ptr<Impl> impl_;
};

// Shorthands for the current engine's world. Without a world they log a warning and hit
// nothing; gravity() then reports the default.
namespace Physics {
bool raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfiniteDistance);
std::vector<RaycastHit> raycastAll(const Ray& ray, float maxDistance = kInfiniteDistance);
Vector3 gravity();
void setGravity(Vector3 g);
void ignoreLayerCollision(int a, int b, bool ignore = true);
} // namespace Physics

} // namespace engine
