// Registers the power-ups' component types.
#include "game/Registration.h"

namespace gd {

void registerPowerUpTypes() {}

} // namespace gd
