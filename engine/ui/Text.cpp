// Text placement, colour and drawing.
#include "engine/ui/Text.h"

#include <cmath>

#include "engine/core/FieldCodec.h"
#include "engine/core/Transform.h"

namespace engine {

Material& Text::material() {
    // A shared material wins even after an own one was made; the own one is kept and applies again
    // once the shared one is cleared.
    if (material_) return *material_;
    if (!ownMaterial_) {
        ownMaterial_ = std::make_shared<Material>();
        ownMaterial_->shading = Shading::Unlit;
        ownMaterial_->transparent = true;
    }
    return *ownMaterial_;
}

Color Text::drawnColor() const {
    // Reads the own material without creating it, so drawing a text that never asked for
    // material() allocates nothing and uses the plain colour.
    const Material* m = material_ ? material_.get() : ownMaterial_.get();
    if (!m) return color;
    return {color.r * m->color.r, color.g * m->color.g, color.b * m->color.b, color.a * m->color.a};
}

TextStyle Text::style() const { return {fontSize, bold, outlineWidth, alignment}; }

std::shared_ptr<const RasterText> Text::raster() const {
    const TextStyle s = style();
    const long long generation = TextRaster::generation();
    // The generation changes when TextRaster drops its pictures, as on new font files, so even an
    // unchanged text is then made again.
    if (!raster_ || rasterGeneration_ != generation || !(rasterStyle_ == s) || rasterText_ != text) {
        raster_ = TextRaster::get(text, s);
        rasterText_ = text;
        // Keeps the style as requested, not as TextRaster clamps it; otherwise an out-of-range
        // font size would never compare equal and would be looked up on each call.
        rasterStyle_ = s;
        rasterGeneration_ = generation;
    }
    return raster_;
}

// An empty raster_ sends the next raster() call back to TextRaster::get, whatever text and style
// are remembered.
void Text::onDisable() { raster_.reset(); }

Rect Text::screenRect(int screenWidth, int screenHeight) const {
    if (text.empty()) return {};
    auto r = raster();
    // A font that cannot be opened yields a picture of zero size, which ends here as an empty
    // rectangle.
    if (r->width <= 0 || r->height <= 0) return {};
    const Vector3 p = transform().position();
    const float ax = p.x * static_cast<float>(screenWidth);
    const float ay = p.y * static_cast<float>(screenHeight);
    if (!std::isfinite(ax) || !std::isfinite(ay)) return {};
    const float w = static_cast<float>(r->width), h = static_cast<float>(r->height);
    // Relies on TextAnchor listing three columns per row: MiddleRight is 5, giving column 2 and
    // row 1.
    const int column = static_cast<int>(anchor) % 3; // left, centre, right
    const int row = static_cast<int>(anchor) / 3;    // upper, middle, lower
    // For an anchor point at x = 400 and a text 100 wide, the box starts at 400, 350 or 300 for
    // left, centre and right.
    float x = column == 0 ? ax : column == 1 ? ax - w * 0.5f : ax - w;
    // With +y up, an upper anchor puts the box below its point, hence the subtracted height.
    float y = row == 0 ? ay - h : row == 1 ? ay - h * 0.5f : ay;
    // Whole pixels keep the glyphs crisp.
    return {std::round(x), std::round(y), w, h};
}

void Text::appendQuads(std::vector<ScreenQuad>& out, int screenWidth, int screenHeight) const {
    const Rect r = screenRect(screenWidth, screenHeight);
    if (r.empty()) return;
    const Color tint = drawnColor();
    // The outline can be skipped too, since its alpha is multiplied by this one.
    if (tint.a <= 0.0f) return;
    auto raster = this->raster();
    auto quad = [&](Rect at, const std::shared_ptr<Texture>& tex, Color c) {
        ScreenQuad q;
        q.corners[0] = {at.x, at.y};
        q.corners[1] = {at.xMax(), at.y};
        q.corners[2] = {at.xMax(), at.yMax()};
        q.corners[3] = {at.x, at.yMax()};
        q.color = c;
        q.texture = tex;
        out.push_back(std::move(q));
    };
    // Pushed before the fill so that the glyphs cover it.
    if (raster->outline) {
        const float pad = static_cast<float>(raster->outlinePad);
        Color oc = outlineColor;
        // Only the alpha follows the tint: the outline fades with the text but keeps its own hue.
        oc.a *= tint.a;
        // The outline picture is pad larger on every side, so the rectangle grows equally to keep
        // the glyphs aligned: with pad 2, 100 x 20 at (350, 290) becomes 104 x 24 at (348, 288).
        quad({r.x - pad, r.y - pad, r.width + 2 * pad, r.height + 2 * pad}, raster->outline, oc);
    }
    quad(r, raster->fill, tint);
}

void Text::describe(Describe<Text>& d) {
    // Of the two materials only the shared one is listed; ownMaterial_ and the remembered picture
    // stay out.
    d.field("text", &Text::text)
        .field("fontSize", &Text::fontSize)
        .field("color", &Text::color)
        .field("anchor", &Text::anchor)
        .field("alignment", &Text::alignment)
        .field("bold", &Text::bold)
        .field("outlineWidth", &Text::outlineWidth)
        .field("outlineColor", &Text::outlineColor)
        .field("material", &Text::material_)
        .field("raycastTarget", &Text::raycastTarget);
}

const std::vector<std::string>& textAnchorNames() {
    // Must keep the order of TextAnchor, three names to a row.
    static const std::vector<std::string> names{"UpperLeft",  "UpperCenter",  "UpperRight",
                                                "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                "LowerLeft",  "LowerCenter",  "LowerRight"};
    return names;
}

const std::vector<std::string>& textAlignmentNames() {
    static const std::vector<std::string> names{"Left", "Center", "Right"};
    return names;
}

} // namespace engine
