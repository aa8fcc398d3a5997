// Font size scaled to the screen width.
#include "game/powerups/FontSizeManager.h"

#include "engine/core/GameObject.h"
#include "engine/render/Screen.h"
#include "engine/ui/Text.h"

namespace gd {

void FontSizeManager::start() {
    if (auto* text = gameObject().getComponent<engine::Text>())
        text->fontSize = (text->fontSize * engine::Screen::width()) / 1920;
}

} // namespace gd
