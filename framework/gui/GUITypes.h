// Registers the GUI framework's component types (items, item managers, the screen manager, the
// menu item animations, resolution scaling, the edit mode and the screen transition) and the
// names of their enums and of the action engine's ease enums for layouts. Idempotent.
#pragma once

namespace gd {
void registerGUITypes();
}
