// The GL entry points on Windows, looked up through SDL in the driver of the current context
// (wglGetProcAddress, or opengl32.dll itself for OpenGL 1.1's), and the driver pin, which Windows
// does not need.
#include "engine/render/GLDriverPin.h"
#include "engine/render/detail/GLApi.h"

#include <SDL.h>

#define GD_GL_DEFINE(type, name) type name = nullptr;
GD_GL_FUNCTIONS(GD_GL_DEFINE)
#undef GD_GL_DEFINE

namespace engine {

// SDL loads opengl32.dll for the first GL window and keeps it while windows exist; no leak
// checker runs here to be misled by its unloading.
void pinGLDriver() {}

namespace detail {

std::string loadGLFunctions() {
    std::string missing;
    auto look = [&missing](auto& pointer, const char* name) {
        pointer = reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(SDL_GL_GetProcAddress(name));
        if (!pointer) missing += (missing.empty() ? "" : ", ") + std::string(name);
    };
#define GD_GL_LOOK(type, name) look(name, #name);
    GD_GL_FUNCTIONS(GD_GL_LOOK)
#undef GD_GL_LOOK
    return missing;
}

} // namespace detail

} // namespace engine
