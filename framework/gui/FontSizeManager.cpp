// Font size scaled to the screen width.
#include "framework/gui/FontSizeManager.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "framework/gui/Resizing.h"

namespace gd {

void FontSizeManager::start() {
    if (auto* text = gameObject().getComponent<engine::Text>())
        // widthScale(1920) in whole pixels: the integer product first, then the division.
        text->fontSize = (text->fontSize * static_cast<int>(DesignBox::current().screenWidth)) / 1920;
}

} // namespace gd
