// Registers the sprite batcher's components with the registry.
#include "engine/sprites/SpriteBatcherTypes.h"

#include "engine/core/Registry.h"
#include "engine/sprites/SpriteManager.h"

namespace engine {

void registerSpriteBatcherTypes() {
    Registry::add<Sprite>("Sprite");
    Registry::add<SpriteManager>("SpriteManager");
}

} // namespace engine
