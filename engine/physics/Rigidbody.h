// Rigidbody: makes its object move under the physics simulation. A dynamic body drives its
// Transform (written back after every physics step); a kinematic body follows its Transform
// and is moved by nothing else. Its shape is made of the colliders on its object and its
// children (down to the next Rigidbody).
//
// Units: metres, seconds, kilograms; velocities in world space, angular velocity in radians
// per second about world axes (same sense as Quaternion::angleAxis). The body is awake at all
// times (no sleeping), so a velocity set by game code always takes effect on the next step.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Registry.h"

namespace engine {

class PhysicsWorld;
namespace detail {
struct BodyEntry;
}

class Rigidbody final : public Component {
public:
    // Linear velocity (m/s). A value that is not finite is logged and replaced by zero.
    // While the body is kinematic or out of the simulation the value is kept and used when it
    // moves again. Becoming kinematic stops the body (both velocities become zero).
    Vector3 velocity() const { return velocity_; }
    void setVelocity(Vector3 v);
    // Angular velocity (rad/s); same rules as velocity.
    Vector3 angularVelocity() const { return angularVelocity_; }
    void setAngularVelocity(Vector3 w);

    // Mass in kg, > 0 (other values are refused with a warning).
    float mass() const { return mass_; }
    void setMass(float kg);
    // Exponential decay rates per second, >= 0: each step v *= e^(-drag * dt).
    float drag() const { return drag_; }
    void setDrag(float perSecond);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float perSecond);

    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool on) { useGravity_ = on; }
    bool isKinematic() const { return isKinematic_; }
    void setKinematic(bool kinematic);
    // With detection off the body still moves but touches nothing (ray casts still hit it).
    bool detectCollisions() const { return detectCollisions_; }
    void setDetectCollisions(bool on) { detectCollisions_ = on; }

    // The body's placement is its Transform's.
    Vector3 position() const;
    Quaternion rotation() const;

    static void describe(Describe<Rigidbody>& d);
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class PhysicsWorld;
    Vector3 velocity_{};
    Vector3 angularVelocity_{};
    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    bool detectCollisions_ = true;
    PhysicsWorld* world_ = nullptr;      // set while registered with a world
    detail::BodyEntry* entry_ = nullptr; // owned by the world
};

} // namespace engine
