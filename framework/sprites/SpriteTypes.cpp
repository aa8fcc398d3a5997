// One place that lists the sprite-frame component types.
#include "framework/sprites/SpriteTypes.h"

#include "engine/core/Registry.h"
#include "framework/actions/ActionTypes.h"
#include "framework/sprites/AnimationFrameHandler.h"
#include "framework/sprites/FrameAnimation.h"
#include "framework/sprites/SpriteAtlasDataHandler.h"
#include "framework/sprites/SpriteData.h"

namespace gd {

// Enters the action types first and then the six sprite-frame classes, FrameAnimation among them,
// which derives from CAction. Each is stored under a string that equals its class name, the key by
// which the registry knows it.
void registerSpriteTypes() {
    using engine::Registry::add;
    registerActionTypes();
    add<SpriteAtlasDataHandler>("SpriteAtlasDataHandler");
    add<SpriteData>("SpriteData");
    add<SpriteStartUpScript>("SpriteStartUpScript");
    add<AnimationFrameHandler>("AnimationFrameHandler");
    add<AnimationStartUpScr>("AnimationStartUpScr");
    add<FrameAnimation>("FrameAnimation");
}

} // namespace gd
