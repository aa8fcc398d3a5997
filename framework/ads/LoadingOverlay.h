// LoadingOverlay: the loading scene's picture while it waits: the background "bg" centred at its
// own size and the indicator "loading_indicator" turning clockwise about a point 20 pixels above
// the screen centre. It shows while both pictures are set, laid out each frame for the current
// screen size, and a LoadingSpinner draws it in the immediate GUI. The request interface's own
// overlay gets its pictures only when the bridge is initialised, which the loading scene may be
// waiting for.
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/render/Texture.h"

namespace gd {

class LoadingOverlay : public engine::Component {
public:
    static void describe(engine::Describe<LoadingOverlay>& d);

    void onGUI() override;

    std::shared_ptr<engine::Texture> bg;
    std::shared_ptr<engine::Texture> indicator;
    float speed = 200;  // degrees per second, clockwise
    float rotAngle = 0; // degrees
};

} // namespace gd
