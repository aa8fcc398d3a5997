// The current engine's screen size, kept by the render system (stored in the context).
#include "engine/render/Screen.h"

#include "engine/core/ScreenSize.h"

namespace engine::Screen {

int width() { return ScreenSize::current().width; }
int height() { return ScreenSize::current().height; }
void setSize(int width, int height) { ScreenSize::current().set(width, height); }

} // namespace engine::Screen
