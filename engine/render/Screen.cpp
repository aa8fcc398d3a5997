// The process-wide screen size, kept by the render system.
#include "engine/render/Screen.h"

#include <algorithm>

namespace engine::Screen {

namespace {
struct Size {
    int width = 1280;
    int height = 720;
};
Size& size() {
    static Size s;
    return s;
}
} // namespace

int width() { return size().width; }
int height() { return size().height; }
void setSize(int width, int height) {
    size().width = std::max(1, width);
    size().height = std::max(1, height);
}

} // namespace engine::Screen
