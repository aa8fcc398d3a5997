// LoadingSpinner: the background and the turned indicator in the immediate GUI.
#include "framework/host/LoadingSpinner.h"

#include "engine/ui/GUI.h"

namespace gd {

void LoadingSpinner::draw(const std::shared_ptr<engine::Texture>& bg, const std::shared_ptr<engine::Texture>& turning,
                          float angle) const {
    engine::GUI::drawTexture(background, bg);
    engine::Matrix4x4 saved = engine::GUI::matrix();
    engine::GUI::rotateAroundPivot(angle, pivot);
    engine::GUI::drawTexture(indicator, turning);
    engine::GUI::setMatrix(saved);
}

} // namespace gd
