// Registers the animation component with the registry.
#include "engine/anim/AnimationTypes.h"

#include "engine/anim/Animation.h"
#include "engine/core/Registry.h"

namespace engine {

void registerAnimationTypes() { Registry::add<Animation>("Animation"); }

} // namespace engine
