// Keeps the GL driver libraries loaded for the whole test process. SDL unloads EGL/GLX when a
// window closes, and what the driver still holds in its globals then looks leaked to
// LeakSanitizer; with the libraries pinned the sanitizer builds report only real leaks.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

#include <climits>
#include <string>

namespace {

class PinGLDrivers final : public ::testing::Environment {
public:
    void SetUp() override {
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
};

const auto* const kPin = ::testing::AddGlobalTestEnvironment(new PinGLDrivers);

} // namespace
