// One place that lists the game's component types.
#include "game/Registration.h"

#include "engine/core/Registry.h"
#include "game/session/LaunchScreen.h"

namespace gd {

void registerGameTypes() { engine::Registry::add<LaunchScreen>("LaunchScreen"); }

} // namespace gd
