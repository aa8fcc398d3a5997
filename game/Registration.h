// Registers every game component type with the engine registry (idempotent).
#pragma once

namespace gd {
// Everything below, and the framework types the game uses.
void registerGameTypes();
// Per folder (called by registerGameTypes).
void registerScreenTypes();
void registerPowerUpTypes();
} // namespace gd
