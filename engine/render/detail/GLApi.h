// The OpenGL entry points the GL backend uses: the core profile's on the desktop (prototypes
// straight from the system's libGL), OpenGL ES 3.0's in the browser (WebGL 2 underneath). On
// Windows, whose opengl32.dll exports OpenGL 1.1 only, each is a pointer of the same name, looked
// up in the driver once a context is current (loadGLFunctions).
#pragma once

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#elif defined(_WIN32)
// glcorearb.h would include all of <windows.h> for APIENTRY alone.
#ifndef APIENTRY
#define APIENTRY __stdcall
#define GD_GL_OWN_APIENTRY
#endif
#include <GL/glcorearb.h>
#ifdef GD_GL_OWN_APIENTRY
#undef APIENTRY
#undef GD_GL_OWN_APIENTRY
#endif
#include "engine/render/detail/GLFunctions.h"
#define GD_GL_DECLARE(type, name) extern type name;
GD_GL_FUNCTIONS(GD_GL_DECLARE)
#undef GD_GL_DECLARE
#else
#define GL_GLEXT_PROTOTYPES
#include <GL/glcorearb.h>
#endif

#include <string>

namespace engine::detail {
// True where only OpenGL ES contexts exist, whatever RenderOptions ask for.
#if defined(__EMSCRIPTEN__)
inline constexpr bool kOnlyGLES = true;
#else
inline constexpr bool kOnlyGLES = false;
#endif

// Makes the entry points above callable for the context that is current, where they are looked
// up at run time; elsewhere they are linked and this does nothing. Returns the names it could not
// find (empty when all are there).
#if defined(_WIN32)
std::string loadGLFunctions();
#else
inline std::string loadGLFunctions() { return {}; }
#endif
} // namespace engine::detail
