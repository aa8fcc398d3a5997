// Collision shapes on game objects: box, sphere and capsule. A collider takes part in the
// simulation while it is enabled and its object is active in the hierarchy. It belongs to the
// nearest simulated Rigidbody on its object or an ancestor (and moves with it, its contacts
// reported to that body's object); with no such body it is static. Shapes scale with the
// object's lossy scale.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Registry.h"

namespace engine {

class Rigidbody;
class PhysicsWorld;
namespace detail {
struct ColliderEntry;
}

enum class ColliderShape { Box, Sphere, Capsule };

class Collider : public Component {
public:
    ColliderShape shape() const { return shape_; }

    // A trigger reports onTriggerEnter to both sides and pushes nothing.
    bool isTrigger() const { return isTrigger_; }
    void setTrigger(bool trigger) { isTrigger_ = trigger; }

    // Centre of the shape in the object's local space (so it scales with the object).
    // A value that is not finite is refused with a warning.
    Vector3 center() const { return center_; }
    void setCenter(Vector3 center);

    // The surface's material: friction (Coulomb's coefficient, >= 0; default 0.5) and bounciness
    // (restitution, 0..1; default 0). Where two colliders touch, each is the product of both
    // sides' values, as Bullet combines them. Layout fields "friction" and "bounciness"; a value
    // out of range is clamped, and one that is not finite replaced by the default, with a warning
    // when the simulation reads it.
    static constexpr float kDefaultFriction = 0.5f;
    static constexpr float kDefaultBounciness = 0.0f;
    float friction() const { return friction_; }
    void setFriction(float friction) { friction_ = friction; }
    float bounciness() const { return bounciness_; }
    void setBounciness(float bounciness) { bounciness_ = bounciness; }

    // The Rigidbody this collider moves with: the nearest enabled Rigidbody on an active
    // object, this one or an ancestor; nullptr for a static collider.
    Rigidbody* attachedRigidbody() const;

    static void describe(Describe<Collider>& d);
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

protected:
    explicit Collider(ColliderShape shape) : shape_(shape) {}
    // Logs a warning naming this collider's object and type.
    void warnRefused(const char* what) const;

private:
    friend class PhysicsWorld;
    ColliderShape shape_;
    bool isTrigger_ = false;
    Vector3 center_{};
    float friction_ = kDefaultFriction;
    float bounciness_ = kDefaultBounciness;
    PhysicsWorld* world_ = nullptr;          // set while registered with a world
    detail::ColliderEntry* entry_ = nullptr; // owned by the world
};

// Box of `size` (full edge lengths, local units) around the centre.
class BoxCollider final : public Collider {
public:
    BoxCollider() : Collider(ColliderShape::Box) {}
    Vector3 size() const { return size_; }
    void setSize(Vector3 size); // non-finite refused with a warning; negative edges count as positive
    static void describe(Describe<BoxCollider>& d);

private:
    friend class PhysicsWorld;
    Vector3 size_ = Vector3::one();
};

// Sphere of `radius`; scaled by the largest axis of the lossy scale.
class SphereCollider final : public Collider {
public:
    SphereCollider() : Collider(ColliderShape::Sphere) {}
    float radius() const { return radius_; }
    void setRadius(float radius);
    static void describe(Describe<SphereCollider>& d);

private:
    friend class PhysicsWorld;
    float radius_ = 0.5f;
};

// The local axis a capsule's length runs along (layouts: 0/1/2 or "X"/"Y"/"Z").
enum class CapsuleDirection { X, Y, Z };

// Capsule of total `height` (end to end, caps included) and `radius` along `direction`. The
// radius scales by the larger of the two other axes' scale, the height by the axis' own.
// A height below twice the radius gives a sphere.
class CapsuleCollider final : public Collider {
public:
    CapsuleCollider() : Collider(ColliderShape::Capsule) {}
    float radius() const { return radius_; }
    void setRadius(float radius);
    float height() const { return height_; }
    void setHeight(float height);
    CapsuleDirection direction() const { return direction_; }
    void setDirection(CapsuleDirection direction) { direction_ = direction; }
    static void describe(Describe<CapsuleCollider>& d);

private:
    friend class PhysicsWorld;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    CapsuleDirection direction_ = CapsuleDirection::Y;
};

} // namespace engine
