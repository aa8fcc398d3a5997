// Registers the action engine's component types with the engine registry (idempotent).
// The canvas-image and ambient-light fades are registered by registerPlatformActionTypes
// (PlatformColorActions.h).
#pragma once

namespace gd {
void registerActionTypes();
}
