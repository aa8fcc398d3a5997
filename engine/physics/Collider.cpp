// Colliders: registered fields, validation of values set by code, and joining/leaving the
// engine's physics world with the component's enabled state.
#include "engine/physics/Collider.h"

#include <cmath>
#include <string>

#include "engine/core/FieldCodec.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {
const char* shapeName(ColliderShape s) {
    switch (s) {
    case ColliderShape::Box: return "BoxCollider";
    case ColliderShape::Sphere: return "SphereCollider";
    case ColliderShape::Capsule: return "CapsuleCollider";
    }
    return "Collider";
}
} // namespace

// Fields bind straight to the members, so a value loaded through them skips the setters' checks;
// PhysicsWorld checks what it reads when it syncs.
void Collider::describe(Describe<Collider>& d) {
    d.field("isTrigger", &Collider::isTrigger_)
        .field("center", &Collider::center_)
        .field("friction", &Collider::friction_)
        .field("bounciness", &Collider::bounciness_);
}

void Collider::warnRefused(const char* what) const {
    Log::warning(std::string(shapeName(shape_)) + " on '" + gameObject().name() + "': " + what);
}

void Collider::setCenter(Vector3 center) {
    if (!center.isFinite()) {
        warnRefused("center is not finite; kept the previous one");
        return;
    }
    center_ = center;
}

// Walks up from this object and returns the first enabled Rigidbody. A disabled one is passed
// over, so a collider under it can still belong to a body higher up. Checking activity once is
// enough, because an object active in the hierarchy has only active ancestors.
Rigidbody* Collider::attachedRigidbody() const {
    if (!gameObject().activeInHierarchy()) return nullptr;
    for (const Transform* t = &transform(); t; t = t->parent())
        for (auto& c : t->gameObject().components())
            if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->enabled()) return rb;
    return nullptr;
}

void Collider::onEnable() {
    // Registration only records the collider and sets world_ and entry_; its Bullet shape is built
    // at the next sync.
    if (PhysicsWorld* w = PhysicsWorld::find())
        w->addCollider(*this);
    else
        warnRefused("no PhysicsWorld in the engine; the collider takes part in nothing");
}

void Collider::onDisable() {
    // world_ is null if registration found no world, or if the world was destroyed first and let
    // go of its colliders.
    if (world_) world_->removeCollider(*this);
}

void Collider::onDestroy() {
    // Does nothing after onDisable, since removeCollider has already cleared world_.
    if (world_) world_->removeCollider(*this);
}

void BoxCollider::describe(Describe<BoxCollider>& d) { d.inherit<Collider>().field("size", &BoxCollider::size_); }

void BoxCollider::setSize(Vector3 size) {
    if (!size.isFinite()) {
        warnRefused("size is not finite; kept the previous one");
        return;
    }
    // Negative edges are stored as given; makeShape takes absolute values, so (-2, 1, 1) at unit
    // scale gives half extents (1, 0.5, 0.5).
    size_ = size;
}

void SphereCollider::describe(Describe<SphereCollider>& d) {
    d.inherit<Collider>().field("radius", &SphereCollider::radius_);
}

void SphereCollider::setRadius(float radius) {
    if (!std::isfinite(radius)) {
        warnRefused("radius is not finite; kept the previous one");
        return;
    }
    radius_ = radius;
}

void CapsuleCollider::describe(Describe<CapsuleCollider>& d) {
    d.inherit<Collider>()
        .field("radius", &CapsuleCollider::radius_)
        .field("height", &CapsuleCollider::height_)
        .field("direction", &CapsuleCollider::direction_);
}

void CapsuleCollider::setRadius(float radius) {
    if (!std::isfinite(radius)) {
        warnRefused("radius is not finite; kept the previous one");
        return;
    }
    radius_ = radius;
}

void CapsuleCollider::setHeight(float height) {
    if (!std::isfinite(height)) {
        warnRefused("height is not finite; kept the previous one");
        return;
    }
    // Not checked against the radius: at unit scale with radius 0.5, height 2 leaves a straight
    // part of 1, and height 0.8 leaves 0.
    height_ = height;
}

} // namespace engine
