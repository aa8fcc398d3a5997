// A half-line in world space, used by ray casts and by cameras turning screen points into rays.
#pragma once

#include "engine/core/Math.h"

namespace engine {

struct Ray {
    Vector3 origin;
    Vector3 direction; // need not be unit length; ray casts and getPoint normalise it

    // The point `distance` units along the normalised direction.
    Vector3 getPoint(float distance) const { return origin + direction.normalized() * distance; }
};

} // namespace engine
