// Registers the screens' component types.
#include "game/Registration.h"

namespace gd {

void registerScreenTypes() {}

} // namespace gd
