// Keeps the GL driver libraries loaded for the rest of the process once a GL window is wanted.
// SDL unloads EGL/GLX when its last window closes; what the driver still holds in its globals
// then looks leaked to LeakSanitizer, from a module that is gone and cannot be named. Pinned, the
// driver's allocations are reported under its own library names, which the sanitizer builds'
// suppressions list (tests/support/lsan.supp).
#pragma once

namespace engine {

// Idempotent; main thread. Libraries that are not installed are skipped.
void pinGLDriver();

} // namespace engine
