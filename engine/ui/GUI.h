// GUI: immediate-mode drawing for components' onGUI hooks — textures in rectangles, labels and
// buttons, with a transform matrix (rotation about a pivot). Coordinates are screen pixels with
// the origin at the top-left and +y down. What is drawn during a frame's onGUI hooks goes on top
// of the 3D scene and the canvas, in call order.
//
// State: the matrix and the colour start every frame as identity and white; they carry over
// from one call to the next (and from one component's onGUI to the next) until set again, so a
// component that rotates should put the matrix back when it is done:
//     Matrix4x4 saved = GUI::matrix();
//     GUI::rotateAroundPivot(angle, pivot);
//     GUI::drawTexture(rect, indicator);
//     GUI::setMatrix(saved);
//
// Everything here works through the current engine's UISystem; without one the calls draw
// nothing and button() returns false (said once in the log). Main thread only.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"
#include "engine/ui/Rect.h"
#include "engine/ui/Text.h"

namespace engine::GUI {

// Applied to every following draw: a point p of a rectangle is drawn at matrix * p.
Matrix4x4 matrix();
void setMatrix(const Matrix4x4& m);
// matrix = translate(pivot) * rotate(angle) * translate(-pivot) * matrix. Positive angles turn
// clockwise on the screen (+x toward +y, which points down).
void rotateAroundPivot(float angleDegrees, Vector2 pivot);

// Multiplied into every following draw's colour.
Color color();
void setColor(Color c);

// The texture stretched over the rectangle, tinted by `tint` x color(). A null texture draws
// nothing.
void drawTexture(Rect r, const std::shared_ptr<Texture>& texture, Color tint = Color::white());

// Text placed in the rectangle by `anchor` (lines break only at '\n'; nothing is clipped).
void label(Rect r, const std::string& text, int fontSize = 16, TextAnchor anchor = TextAnchor::UpperLeft);
// The same in bold and/or with an outline (pixels) drawn under the glyphs in `outlineColor`
// (times color()).
struct LabelStyle {
    bool bold = false;
    int outlineWidth = 0;
    Color outlineColor{0, 0, 0, 1};
};
void label(Rect r, const std::string& text, int fontSize, TextAnchor anchor, const LabelStyle& style);

// A push button with a centred caption. True in the frame in which the pointer is released
// inside the rectangle after being pressed inside it (both tested through the matrix).
bool button(Rect r, const std::string& text, int fontSize = 16);
// A push button that is a picture: `normal` stretched over the rectangle, `pressed` (when given)
// while it is held down under the pointer. Clicks as button() does.
bool imageButton(Rect r, const std::shared_ptr<Texture>& normal, const std::shared_ptr<Texture>& pressed = nullptr);

// A horizontal slider over `r` for a value in 0..1: a track (`track` tinted, the part up to the
// value in `fill`) and `knob` at the value. While a press that went down on it is held, the value
// follows the pointer (no matrix: for unrotated cards). Returns the value, changed or not.
float slider(Rect r, float value, const std::shared_ptr<Texture>& bar, Color track, Color fill,
             const std::shared_ptr<Texture>& knob);

// A label a card placed, kept so that a test can see each text has the room it needs.
struct PlacedLabel {
    Rect box;
    std::string text;
    int fontSize = 0;
    bool bold = false;
};

// The largest font size from `fontSize` down to `least` at which `text` (bold or not) is at most
// `width` pixels wide; `least` when even that is wider.
int fontSizeToFit(const std::string& text, float width, int fontSize, int least, bool bold = false);

// The pointer as the immediate GUI sees it this frame (origin top-left): where it is, where the
// last press went down, and whether it went down, is held or came up this frame.
struct PointerState {
    Vector2 at, pressAt;
    bool down = false, held = false, up = false, pressValid = false;
};
PointerState pointer();

// `text` broken at spaces into lines of at most `width` pixels at `fontSize` (a word longer
// than the width keeps a line of its own).
std::string wrap(const std::string& text, float width, int fontSize, bool bold = false);

// The screen point (origin top-left) that GUI point p is drawn at under the current matrix;
// used to place and test rotated rectangles.
Vector2 toScreen(Vector2 p);

} // namespace engine::GUI
