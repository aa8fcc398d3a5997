// The canvas: screen-space pictures and texts drawn over the 3D frame, and the queries that the
// pointer and game code make about them.
//
// Space. A canvas element's world position (its Transform's) is in normalised screen units:
// 0..1 across the screen's width and height, origin bottom-left. Its world scale (lossyScale)
// is its size as a fraction of the screen's width (x) and height (y); layouts are designed for
// a 4:3 screen and stretch with the screen (callers that want to keep an aspect correct the x
// scale themselves, or give an Image a scale mode that keeps it). An Image's rectangle is centred on its
// position; a Text is placed by its anchor (see Text.h) and sized by its font size in pixels,
// not by its scale. Rotation is ignored. z is ignored.
//
// Order. Elements are drawn in hierarchy order: depth first, each object before its children,
// children in child order, roots in creation order (loaded and persistent scenes merged), the
// elements of one object in component order. The object named "Canvas" is the conventional
// root of screens; elements anywhere else (pop-ups created at the scene root) draw the same
// way. The topmost element under the pointer (the last drawn) takes a press.
//
// Shown. An element is drawn and can be hit only while its component is enabled, its object is
// active in the hierarchy and its rectangle is not empty. An element with raycastTarget false
// is drawn but never hit (splashes and pop-ups that must not swallow swipes).
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/RenderBackend.h"
#include "engine/ui/Rect.h"

namespace engine {

class CanvasElement : public Component {
public:
    // Takes part in hit testing (presses, Canvas::elementAt). Layout field "raycastTarget".
    bool raycastTarget = true;

    // Where the element is on a screen of the given size, in pixels (origin bottom-left). Empty
    // when it has nothing to draw.
    virtual Rect screenRect(int screenWidth, int screenHeight) const = 0;
    // ... on the current Screen.
    Rect screenRect() const;
    // Appends the quads that draw it (screen pixels, origin bottom-left).
    virtual void appendQuads(std::vector<ScreenQuad>& out, int screenWidth, int screenHeight) const = 0;

    // Enabled, active in the hierarchy (not checked: the rectangle).
    bool isShown() const { return isActiveAndEnabled(); }

    ~CanvasElement() override;

protected:
    // Every live element is known to the canvas, so drawing and hit tests visit elements
    // rather than every object.
    CanvasElement();
};

namespace Canvas {

// Shown elements of the current engine in drawing order (see above), whatever their rectangle.
std::vector<CanvasElement*> elementsInDrawOrder();

// The topmost shown raycast-target element whose rectangle holds `pixel` (screen pixels, origin
// bottom-left, of the current Screen); nullptr when there is none.
CanvasElement* elementAt(Vector2 pixel);

// Whether the pointer press that went down this frame landed on a canvas element (decided by
// the UISystem at the start of the frame, before any update). False without a UISystem. Game
// code that reacts to presses (a swipe) asks this so a press on a button does nothing else.
bool pressTakenThisFrame();
// Whether the pointer is held by a press that began on a canvas element (from its down frame
// through its release frame).
bool pressHeldByElement();

} // namespace Canvas

} // namespace engine
