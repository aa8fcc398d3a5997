// screenTransition: fades the scene's ambient light to black. When it starts it sets the ambient
// light to white, holds it for 1 s of game time, then fades it to (0, 0, 0, 1) with the action
// engine's screen-colour action (a fixed step per frame: 51 frames). Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Registry.h"

namespace gd {

class screenTransition : public engine::Component {
public:
    static void describe(engine::Describe<screenTransition>& d);
    void start() override;
};

} // namespace gd
