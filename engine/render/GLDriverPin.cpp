// Pins the GL dispatch libraries, Mesa's vendor libraries and its software rasterisers.
#include "engine/render/GLDriverPin.h"

#include <dlfcn.h>
#include <link.h>

#include <climits>
#include <string>

namespace engine {

void pinGLDriver() {
    static bool pinned = false;
    if (pinned) return;
    pinned = true;
    for (const char* lib : {"libEGL.so.1", "libGLX.so.0", "libGLdispatch.so.0"}) dlopen(lib, RTLD_NOW | RTLD_NODELETE);
    for (const char* lib : {"libEGL_mesa.so.0", "libGLX_mesa.so.0"}) {
        void* h = dlopen(lib, RTLD_NOW | RTLD_NODELETE);
        char dir[PATH_MAX] = {};
        if (!h || dlinfo(h, RTLD_DI_ORIGIN, dir) != 0) continue;
        // The software rasterisers live in dri/ beside Mesa's vendor libraries.
        for (const char* driver : {"/dri/swrast_dri.so", "/dri/kms_swrast_dri.so"})
            dlopen((std::string(dir) + driver).c_str(), RTLD_NOW | RTLD_NODELETE);
    }
}

} // namespace engine
