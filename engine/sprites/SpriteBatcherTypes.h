// The sprite batcher's registration: the Sprite and SpriteManager components, for layouts.
#pragma once

namespace engine {

// Registers Sprite and SpriteManager (idempotent).
void registerSpriteBatcherTypes();

} // namespace engine
