// LoadingSpinner: the drawing of a loading picture in the immediate GUI: a background in its
// rectangle, then an indicator in its rectangle turned clockwise about a pivot. It holds only
// where the pictures go; which pictures, when they show and how fast the indicator turns are
// its owners': the request interface's loading overlay (ExternalInterfaceHandler, switched by
// StartLoadingScreen and StopLoadingScreen) and the loading scene's LoadingOverlay.
#pragma once

#include <memory>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"
#include "engine/ui/Rect.h"

namespace gd {

class LoadingSpinner {
public:
    engine::Rect background;     // pixels, origin top-left
    engine::Rect indicator;      // pixels, origin top-left, before turning
    engine::Vector2 pivot{0, 0}; // pixels, origin top-left: the point the indicator turns about

    // Draws `bg` in `background`, then `turning` in `indicator` turned by `angle` degrees about
    // `pivot`. The GUI matrix is as before afterwards. Call from onGUI.
    void draw(const std::shared_ptr<engine::Texture>& bg, const std::shared_ptr<engine::Texture>& turning,
              float angle) const;
};

} // namespace gd
