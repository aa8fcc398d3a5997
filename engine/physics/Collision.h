// What a contact hook receives: the other side of a newly touching pair of colliders.
// Everything here is valid only during the onCollisionEnter call.
#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;

struct ContactPoint {
    Vector3 point;                    // world position, midway between the two surfaces
    Vector3 normal;                   // unit, pointing from the other collider toward this one
    float separation = 0;             // distance between the surfaces; negative when they overlap
    Collider* thisCollider = nullptr; // this side's collider (a child's, on a compound body)
    Collider* otherCollider = nullptr;
};

class Collision {
public:
    Collider* collider = nullptr;     // the other collider; its tag is gameObject->tag()
    GameObject* gameObject = nullptr; // the other collider's object
    Rigidbody* rigidbody = nullptr;   // the body the other collider belongs to; nullptr if static
    Collider* thisCollider = nullptr; // the collider of this side that touched it
    // Velocity of the other body minus this one's (m/s), as they were before the step; a
    // static or kinematic side counts as still.
    Vector3 relativeVelocity;
    std::vector<ContactPoint> contacts;
};

} // namespace engine
