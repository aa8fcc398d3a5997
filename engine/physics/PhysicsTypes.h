// The physics module's registration: its component types and scene settings, for layouts.
// Defined in PhysicsWorld.cpp, beside the parsers of the settings that the world reads too.
#pragma once

namespace engine {

// Registers Rigidbody, Collider, BoxCollider, SphereCollider and CapsuleCollider and the scene
// settings "gravity" and "ignoreLayerCollisions". Idempotent.
void registerPhysicsTypes();

} // namespace engine
