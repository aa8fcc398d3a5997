// pinGLDriver in the browser: WebGL comes with the page, there are no driver libraries to keep.
#include "engine/render/GLDriverPin.h"

namespace engine {

void pinGLDriver() {}

} // namespace engine
