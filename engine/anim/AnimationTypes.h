// The animation module's registration: the Animation component, for layouts. Idempotent.
#pragma once

namespace engine {

void registerAnimationTypes();

} // namespace engine
