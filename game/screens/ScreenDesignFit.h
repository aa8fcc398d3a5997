// ScreenDesignFit: places a screen designed in the game's 4:3 design box onto the real screen.
// The screens are laid out in fractions of that box (0..1 across, origin bottom-left) and in
// design pixels for font sizes. Menus sit in the box fitted to the screen (DesignBox: centred,
// as large as fits), so they stay whole and centred on every aspect and their texts grow with
// the screen. With _anchorToScreenEdges (the HUD) every item keeps its distance from the box's
// nearest edges, measured from the screen's own edges instead, so corner controls sit in the
// screen's corners. An image designed to cover the whole box (a dimming backdrop) covers the
// whole screen. Main thread only.
//
// On a small screen (a phone) the box may be drawn larger than it fits, so that the screen's
// smallest button is still _minimumTouchPoints across and its smallest text _minimumTextPoints
// tall (points: CSS pixels in the browser), as far as the screen's items still fit the screen;
// and every screen keeps clear of the screen's safe-area insets (a notch, rounded corners).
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
#include "engine/core/Registry.h"
#include "engine/ui/Text.h"
#include "framework/gui/Resizing.h"

namespace gd {

class ScreenDesignFit : public engine::Component {
public:
    static void describe(engine::Describe<ScreenDesignFit>& d);

    // Items anchor to the screen's edges and corners instead of the fitted box (layout data).
    bool _anchorToScreenEdges = false;
    float _minimumTouchPoints = 44; // the least a button's shorter side may come to
    float _minimumTextPoints = 12;  // the least a text's size may come to

    void awake() override;
    void update() override;

    // The box the items are placed in now.
    const DesignBox& box() const { return box_; }

    // Mirrors the screen left to right (a left-handed player's layout) or back: every item goes
    // to the other side at the same distance from its edge.
    void setMirrored(bool mirrored);
    bool mirrored() const { return mirrored_; }

private:
    struct Item {
        engine::Ref<engine::GameObject> object;
        BoxHolds holds;
    };
    struct FontSize {
        engine::Ref<engine::Text> text;
        int designSize;
        int designOutline;
    };
    void place(const DesignBox& from, const DesignBox& to);
    void scaleFonts();
    // The box for the screen as it is now, with the minimum the items ask for.
    DesignBox fittedBox() const;

    std::vector<Item> items_;
    std::vector<FontSize> fonts_;
    DesignBox box_;
    float smallestButton_ = 0; // design pixels, 0: no button
    float smallestText_ = 0;   // design pixels, 0: no text
    engine::Vector2 content_;  // the share of the box's width and height the items take
    int screenWidth_ = 0, screenHeight_ = 0;
    engine::ScreenInsets insets_;
    float pixelsPerPoint_ = 1;
    bool fitted_ = false;
    bool mirrored_ = false;
};

} // namespace gd
