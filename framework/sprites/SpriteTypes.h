// Registers the sprite-frame component types (and the action and batcher types they build on)
// with the engine registry (idempotent).
#pragma once

namespace gd {
void registerSpriteTypes();
}
