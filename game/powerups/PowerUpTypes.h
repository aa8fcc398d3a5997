// The power-ups' registration: their component types, for layouts (called by registerGameTypes).
#pragma once

namespace gd {
void registerPowerUpTypes();
} // namespace gd
