// ScreenDesignFit: places a screen designed in the game's 4:3 design box onto the real screen.
// The screens are laid out in fractions of that box (0..1 across, origin bottom-left) and in
// design pixels for font sizes; the box is fitted to the screen the way ResizingViewport fits the
// 3D view (bars at the sides on wide screens, at top and bottom on tall ones), so the menus sit
// over the field on every aspect and their texts grow with the screen. Main thread only.
//
// Put it FIRST on a screen template's root. When the screen is created it converts every item
// (direct child): its position and scale, the start and end placements of its menu item
// animation, and the font and outline sizes of every Text in the item's tree. When the screen
// size changes later, it moves the items to the new box. Items moved elsewhere after creation
// (the HUD's pause button) stay in its care.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/Text.h"

namespace gd {

class ScreenDesignFit : public engine::Component {
public:
    // Where the design box lies on a screen of w x h pixels (x, y, width, height as fractions of
    // the screen) and how many screen pixels one design pixel is.
    struct Box {
        engine::Vector4 rect{0, 0, 1, 1};
        float ratio = 1;
    };
    static Box boxFor(int screenWidth, int screenHeight);

    void awake() override;
    void update() override;

    // The box the items are placed in now.
    const Box& box() const { return box_; }

private:
    struct FontSize {
        engine::Ref<engine::Text> text;
        int designSize;
        int designOutline;
    };
    void place(const Box& from, const Box& to);
    void scaleFonts();

    std::vector<engine::Ref<engine::GameObject>> items_;
    std::vector<FontSize> fonts_;
    Box box_;
    int screenWidth_ = 0, screenHeight_ = 0;
    bool fitted_ = false;
};

} // namespace gd
