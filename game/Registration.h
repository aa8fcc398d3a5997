// Registers every game component type with the engine registry (idempotent).
#pragma once

namespace gd {
void registerGameTypes();
}
