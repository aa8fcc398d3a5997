// The immediate GUI: draws become screen quads at once (through the current UISystem), with the
// frame's matrix and colour applied.
#include "engine/ui/GUI.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/TextRaster.h"
#include "engine/ui/UISystem.h"

namespace engine::GUI {

namespace {

UISystem* ui() {
    UISystem* s = Engine::hasCurrent() ? Engine::current().system<UISystem>() : nullptr;
    // Static, so the warning is logged once per run although GUI calls come every frame. Callers
    // still have to handle the null result.
    static bool warned = false;
    if (!s && !warned) {
        warned = true;
        Log::warning("immediate GUI used without a UISystem: nothing is drawn and buttons never click");
    }
    return s;
}

// Elements are indexed column first, so m[3] is the translation column.
Matrix4x4 translation(float x, float y) {
    Matrix4x4 m;
    m.m[3][0] = x;
    m.m[3][1] = y;
    return m;
}

Color times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

Vector2 apply(const Matrix4x4& m, Vector2 p) {
    Vector3 q = m.multiplyPoint3x4({p.x, p.y, 0});
    return {q.x, q.y};
}

// Queues rectangle r (GUI space) drawn with the frame's matrix; texture may be null (a plain
// colour). UVs: the picture's top row at the rectangle's top edge.
void quad(UISystem& s, Rect r, std::shared_ptr<const Texture> texture, Color c) {
    UISystem::GuiFrame& g = s.gui();
    const float h = static_cast<float>(g.screenHeight);
    // Picture corners bottom-left, bottom-right, top-right, top-left; GUI y runs down.
    const Vector2 gui[4] = {{r.x, r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.y}, {r.x, r.y}};
    ScreenQuad q;
    for (int i = 0; i < 4; ++i) {
        Vector2 p = apply(g.matrix, gui[i]);
        // The matrix works in GUI space, so the flip to a bottom-left origin comes after it. On a
        // screen 600 high, GUI y 50 becomes 550.
        q.corners[i] = {p.x, h - p.y};
    }
    q.color = c;
    q.texture = std::move(texture);
    s.emitGuiQuad(std::move(q));
}

void text(UISystem& s, Rect r, const std::string& str, int fontSize, TextAnchor anchor, Color c,
          const LabelStyle& style = {}) {
    if (str.empty() || c.a <= 0.0f) return;
    // Relies on the anchors being numbered row by row from the top left, three to a row. Value 5
    // gives column 2 and row 1: right-aligned and vertically centred.
    const int column = static_cast<int>(anchor) % 3;
    const TextAlignment align = column == 0   ? TextAlignment::Left
                                : column == 1 ? TextAlignment::Center
                                              : TextAlignment::Right;
    auto raster = TextRaster::get(str, {fontSize, style.bold, style.outlineWidth, align});
    if (!raster->fill) return;
    const float w = static_cast<float>(raster->width), h = static_cast<float>(raster->height);
    const int row = static_cast<int>(anchor) / 3;
    // Text wider than the rectangle is not clipped: centred text spills over both sides,
    // left-aligned text over the right.
    float x = column == 0 ? r.x : column == 1 ? r.x + (r.width - w) * 0.5f : r.xMax() - w;
    float y = row == 0 ? r.y : row == 1 ? r.y + (r.height - h) * 0.5f : r.yMax() - h;
    // Whole coordinates keep the rastered text aligned to pixels as long as the matrix adds no
    // fraction, turn or scale.
    x = std::round(x);
    y = std::round(y);
    // The outline goes first so that the fill covers its middle. It is larger by the pad on each
    // side, and takes only the alpha of c, so it fades with the text but keeps its own hue.
    if (raster->outline) {
        const float pad = static_cast<float>(raster->outlinePad);
        quad(s, {x - pad, y - pad, w + 2 * pad, h + 2 * pad}, raster->outline,
             times(style.outlineColor, {1, 1, 1, c.a}));
    }
    quad(s, {x, y, w, h}, raster->fill, c);
}

// Whether GUI point p (pointer space) lies in r as drawn under matrix m.
bool inside(const Matrix4x4& m, Rect r, Vector2 p) { return r.contains(apply(m.inverse(), p)); }

} // namespace

Matrix4x4 matrix() {
    UISystem* s = ui();
    return s ? s->gui().matrix : Matrix4x4::identity();
}

void setMatrix(const Matrix4x4& m) {
    if (UISystem* s = ui()) s->gui().matrix = m;
}

void rotateAroundPivot(float angleDegrees, Vector2 pivot) {
    UISystem* s = ui();
    if (!s) return;
    const float a = angleDegrees * kDeg2Rad;
    const float c = std::cos(a), sn = std::sin(a);
    Matrix4x4 rot;
    rot.m[0][0] = c; // column 0: where +x goes
    rot.m[0][1] = sn;
    rot.m[1][0] = -sn; // column 1: where +y goes
    rot.m[1][1] = c;
    // Applied from right to left: the matrix so far, then the pivot to the origin, the turn, and
    // back. The pivot is thus a point after the present matrix. Turning 90 degrees about (10, 10)
    // takes (20, 10) to (10, 20), which is clockwise on screen as y runs down.
    s->gui().matrix = translation(pivot.x, pivot.y) * rot * translation(-pivot.x, -pivot.y) * s->gui().matrix;
}

Color color() {
    UISystem* s = ui();
    return s ? s->gui().color : Color::white();
}

void setColor(Color c) {
    if (UISystem* s = ui()) s->gui().color = c;
}

// Applies only the matrix; the result still has y running down, unlike the corners that quad
// emits.
Vector2 toScreen(Vector2 p) {
    UISystem* s = ui();
    return s ? apply(s->gui().matrix, p) : p;
}

void drawTexture(Rect r, const std::shared_ptr<Texture>& texture, Color tint) {
    UISystem* s = ui();
    // A null texture has to stop here, because quad would draw it as a plain coloured rectangle.
    if (!s || !texture || r.width == 0 || r.height == 0) return;
    quad(*s, r, texture, times(tint, s->gui().color));
}

void label(Rect r, const std::string& str, int fontSize, TextAnchor anchor) {
    if (UISystem* s = ui()) text(*s, r, str, fontSize, anchor, s->gui().color);
}

void label(Rect r, const std::string& str, int fontSize, TextAnchor anchor, const LabelStyle& style) {
    if (UISystem* s = ui()) text(*s, r, str, fontSize, anchor, s->gui().color, style);
}

// Meant to be called each frame with the same rectangle: no state is kept here, and press and
// release are both judged from the frame's pointer data.
bool imageButton(Rect r, const std::shared_ptr<Texture>& normal, const std::shared_ptr<Texture>& pressed) {
    UISystem* s = ui();
    if (!s) return false;
    const UISystem::GuiFrame& g = s->gui();
    // The press position is tested under the matrix set now, so the matrix has to match the one
    // the button is drawn with.
    const bool pressedHere = g.pressValid && inside(g.matrix, r, g.pressAt);
    const bool over = inside(g.matrix, r, g.pointer);
    const bool down = g.held && pressedHere && over;
    const std::shared_ptr<Texture>& shown = down && pressed ? pressed : normal;
    if (shown) quad(*s, r, shown, g.color);
    // True only in the release frame, and only if the press began here too. Dragging off and
    // letting go cancels; dragging off and back still clicks.
    return g.up && pressedHere && over;
}

float slider(Rect r, float value, const std::shared_ptr<Texture>& bar, Color track, Color fill,
             const std::shared_ptr<Texture>& knob) {
    UISystem* s = ui();
    // Written as a negation so that a NaN width is refused as well, before the division by it
    // below.
    if (!s || !(r.width > 0)) return value;
    const UISystem::GuiFrame& g = s->gui();
    const float k = r.height * 0.8f; // the knob's side; it may be taken past either end
    // Widened by half a knob at each end. With x 100, width 200 and height 20, k is 16 and presses
    // count from 92 to 308.
    const Rect hit{r.x - k / 2, r.y, r.width + k, r.height};
    // Only the press has to start on the slider, so a drag goes on when the pointer leaves it. In
    // that example a pointer at x 150 gives 0.25.
    if (g.pressValid && g.held && hit.contains(g.pressAt)) value = (g.pointer.x - r.x) / r.width;
    // Clamping would let NaN through, so a value that is not finite becomes 0 first.
    value = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
    const float h = r.height * 0.22f, y = r.y + (r.height - h) / 2;
    quad(*s, {r.x, y, r.width, h}, bar, times(track, g.color));
    // Drawn over the track, with the knob last so that it covers the end of the fill.
    quad(*s, {r.x, y, r.width * value, h}, bar, times(fill, g.color));
    quad(*s, {r.x + r.width * value - k / 2, r.y + (r.height - k) / 2, k, k}, knob, g.color);
    return value;
}

int fontSizeToFit(const std::string& text, float width, int fontSize, int least, bool bold) {
    for (int size = fontSize; size > least;) {
        if (static_cast<float>(TextRaster::get(text, {.fontSize = size, .bold = bold})->width) <= width) return size;
        // Jumps in proportion to the measured width: size 40 measuring 300 for a width of 200
        // gives 26 next. The cap of size - 1 makes sure the loop ends, and the 1 guards against
        // dividing by zero.
        size = std::min(size - 1,
                        static_cast<int>(static_cast<float>(size) * width /
                                         static_cast<float>(std::max(
                                             1, TextRaster::get(text, {.fontSize = size, .bold = bold})->width))));
    }
    // Returned without measuring, so text at this size may still be too wide.
    return least;
}

PointerState pointer() {
    UISystem* s = ui();
    if (!s) return {};
    const UISystem::GuiFrame& g = s->gui();
    return {g.pointer, g.pressAt, g.down, g.held, g.up, g.pressValid};
}

std::string wrap(const std::string& text, float width, int fontSize, bool bold) {
    auto wide = [&](const std::string& s) {
        return static_cast<float>(TextRaster::get(s, {.fontSize = fontSize, .bold = bold})->width) > width;
    };
    std::string out, line;
    std::size_t at = 0;
    // Runs once more when at equals the length, so the last word, or the empty one after a final
    // separator, is handled too.
    while (at <= text.size()) {
        const std::size_t end = std::min(text.find_first_of(" \n", at), text.size());
        const std::string word = text.substr(at, end - at);
        const std::string longer = line.empty() ? word : line + " " + word;
        // A word alone on its line is kept even when too wide; words are never split. If five
        // characters fit, "aa bb cc" becomes "aa bb" and "cc".
        if (!line.empty() && wide(longer)) {
            out += line + "\n";
            line = word;
        } else {
            line = longer;
        }
        if (end < text.size() && text[end] == '\n') {
            // A newline in the text always ends the line, and empty lines are kept.
            out += line + "\n";
            line.clear();
        }
        at = end + 1;
    }
    return out + line;
}

bool button(Rect r, const std::string& caption, int fontSize) {
    UISystem* s = ui();
    if (!s) return false;
    const UISystem::GuiFrame& g = s->gui();
    const bool pressedHere = g.pressValid && inside(g.matrix, r, g.pressAt);
    const bool over = inside(g.matrix, r, g.pointer);
    const bool clicked = g.up && pressedHere && over;

    const Color tint = g.color;
    Color fill{0.106f, 0.165f, 0.286f, 0.88f}; // navy
    // The pressed look needs a press that began here; a pointer dragged in from elsewhere only
    // gets the hover look.
    if (g.held && pressedHere && over)
        fill = {0.05f, 0.09f, 0.17f, 0.95f};
    else if (over)
        fill = {0.2f, 0.28f, 0.44f, 0.92f};
    const float border = 2.0f;
    // The light rectangle is drawn full size and the fill inset by 2 on top, leaving a border: a
    // 100 by 30 button has a 96 by 26 fill.
    quad(*s, r, nullptr, times({1, 1, 1, 0.85f}, tint));
    quad(*s, {r.x + border, r.y + border, r.width - 2 * border, r.height - 2 * border}, nullptr, times(fill, tint));
    text(*s, r, caption, fontSize, TextAnchor::MiddleCenter, tint);
    return clicked;
}

} // namespace engine::GUI
