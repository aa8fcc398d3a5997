// The OpenGL entry points the GL backend uses: the core profile's on the desktop (prototypes
// straight from the system's libGL), OpenGL ES 3.0's in the browser (WebGL 2 underneath).
#pragma once

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#define GL_GLEXT_PROTOTYPES
#include <GL/glcorearb.h>
#endif

namespace engine::detail {
// True where only OpenGL ES contexts exist, whatever RenderOptions ask for.
#if defined(__EMSCRIPTEN__)
inline constexpr bool kOnlyGLES = true;
#else
inline constexpr bool kOnlyGLES = false;
#endif
} // namespace engine::detail
