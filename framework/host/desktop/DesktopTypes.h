// Registration of the desktop request variant's component types.
#pragma once

namespace gd {
// Registers DesktopInterfaceHandler and QuitDialog, and the host, ads and social types they
// stand on. Idempotent.
void registerDesktopTypes();
} // namespace gd
