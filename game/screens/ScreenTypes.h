// The screens' registration: their component types, for layouts (called by registerGameTypes).
#pragma once

namespace gd {
void registerScreenTypes();
} // namespace gd
