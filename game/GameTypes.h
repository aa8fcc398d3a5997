// Registers every game component type with the engine registry (idempotent).
#pragma once

namespace gd {
// The engine's asset loaders and component types, then the game's: what a program or a test
// scene built from the game's layouts needs before it loads one.
void registerAllTypes();
// Everything below, and the framework types the game uses.
void registerGameTypes();
} // namespace gd
