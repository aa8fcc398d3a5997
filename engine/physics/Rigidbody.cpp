// Rigidbody: registered fields, validation of values set by code, and joining/leaving the
// engine's physics world with the component's enabled state.
#include "engine/physics/Rigidbody.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/FieldCodec.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace {
// A drag set by code: a number >= 0 per second, else the value is kept and the log says so.
void setDragValue(const GameObject& object, const char* what, float perSecond, float& into) {
    // Zero is accepted and means no damping; -0.5, infinity and NaN all return before the
    // assignment, so drag_ and angularDrag_ keep their last valid number.
    if (!(std::isfinite(perSecond) && perSecond >= 0)) {
        Log::warning("Rigidbody on '" + object.name() + "': " + what + " " + std::to_string(perSecond) +
                     " is not a number >= 0; kept " + std::to_string(into));
        return;
    }
    into = perSecond;
}

// Three %g floats take at most 12 characters each, 42 with the punctuation, so the buffer cannot
// truncate them; NaN and infinity print as words.
std::string show(Vector3 v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%g, %g, %g)", v.x, v.y, v.z);
    return buf;
}
} // namespace

// The velocities and the world link are runtime state and stay unregistered.
void Rigidbody::describe(Describe<Rigidbody>& d) {
    d.field("mass", &Rigidbody::mass_)
        .field("drag", &Rigidbody::drag_)
        .field("angularDrag", &Rigidbody::angularDrag_)
        .field("useGravity", &Rigidbody::useGravity_)
        .field("isKinematic", &Rigidbody::isKinematic_)
        .field("detectCollisions", &Rigidbody::detectCollisions_);
}

void Rigidbody::setVelocity(Vector3 v) {
    // One bad component discards the whole vector: (1, NaN, 0) becomes (0, 0, 0), not the previous
    // velocity.
    if (!v.isFinite()) {
        Log::warning("Rigidbody on '" + gameObject().name() + "': velocity " + show(v) + " is not finite; using zero");
        v = Vector3::zero();
    }
    velocity_ = v;
}

void Rigidbody::setAngularVelocity(Vector3 w) {
    if (!w.isFinite()) {
        Log::warning("Rigidbody on '" + gameObject().name() + "': angular velocity " + show(w) +
                     " is not finite; using zero");
        w = Vector3::zero();
    }
    angularVelocity_ = w;
}

void Rigidbody::setMass(float kg) {
    // Zero is refused along with negatives because Bullet takes a mass of 0 to mean a static body.
    if (!(std::isfinite(kg) && kg > 0)) {
        Log::warning("Rigidbody on '" + gameObject().name() + "': mass " + std::to_string(kg) +
                     " is not a positive number; kept " + std::to_string(mass_));
        return;
    }
    mass_ = kg;
}

void Rigidbody::setDrag(float perSecond) { setDragValue(gameObject(), "drag", perSecond, drag_); }

void Rigidbody::setAngularDrag(float perSecond) { setDragValue(gameObject(), "angular drag", perSecond, angularDrag_); }

void Rigidbody::setKinematic(bool kinematic) {
    // Only the change to kinematic clears the velocities. Calling this again with true keeps a
    // velocity set in the meantime, ready for when the body turns dynamic.
    if (kinematic && !isKinematic_) {
        velocity_ = Vector3::zero();
        angularVelocity_ = Vector3::zero();
    }
    isKinematic_ = kinematic;
}

Vector3 Rigidbody::position() const { return transform().position(); }
Quaternion Rigidbody::rotation() const { return transform().rotation(); }

void Rigidbody::onEnable() {
    // The world is looked up only at this moment, so it has to be installed before the component
    // is enabled.
    if (PhysicsWorld* w = PhysicsWorld::find())
        w->addBody(*this);
    else
        Log::warning("Rigidbody on '" + gameObject().name() + "': no PhysicsWorld in the engine; it is not simulated");
}

void Rigidbody::onDisable() {
    // Leaves through the world it joined, not through find(), which may by now return another
    // world or none.
    if (world_) world_->removeBody(*this);
}

void Rigidbody::onDestroy() {
    // Covers a body destroyed while still registered; once it has left, world_ is null and this
    // does nothing.
    if (world_) world_->removeBody(*this);
}

} // namespace engine
