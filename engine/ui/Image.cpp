// Image placement and drawing.
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/FieldCodec.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"

namespace engine {

Color Image::drawnColor() const {
    auto twice = [](float c) { return std::clamp(c * 2.0f, 0.0f, 1.0f); };
    return {twice(color.r), twice(color.g), twice(color.b), twice(color.a)};
}

Rect Image::screenRect(int screenWidth, int screenHeight) const {
    // Position and scale are fractions of the screen: on 800 x 600, position (0.5, 0.5) centres
    // the picture at (400, 300) and a scale of 0.25 across makes it 200 wide.
    const Vector3 p = transform().position();
    const Vector3 s = transform().lossyScale();
    float w = std::fabs(s.x) * static_cast<float>(screenWidth);
    float h = std::fabs(s.y) * static_cast<float>(screenHeight);
    if (scaleMode == ImageScaleMode::ScaleToFit && texture && texture->width() > 0 && texture->height() > 0 && w > 0 &&
        h > 0) {
        const float aspect = static_cast<float>(texture->width()) / static_cast<float>(texture->height());
        // Only the side with room to spare shrinks. A 200 x 100 texture (aspect 2) in a 300 x 100
        // box becomes 200 x 100; in a 100 x 100 box it becomes 100 x 50.
        if (w / h > aspect)
            w = h * aspect;
        else
            h = w / aspect;
    }
    const float cx = p.x * static_cast<float>(screenWidth);
    const float cy = p.y * static_cast<float>(screenHeight);
    // Written as a negated test so that a NaN size is rejected too; appendQuads() skips the empty
    // rectangle returned here.
    if (!(w > 0 && h > 0) || !std::isfinite(cx) || !std::isfinite(cy)) return {};
    return {cx - w * 0.5f, cy - h * 0.5f, w, h};
}

void Image::appendQuads(std::vector<ScreenQuad>& out, int screenWidth, int screenHeight) const {
    const Rect r = screenRect(screenWidth, screenHeight);
    if (r.empty()) return;
    std::shared_ptr<Texture> shown = texture;
    Color tint = drawnColor();
    // An active button can swap the texture and multiplies its own tint in; a disabled one leaves
    // the image as it is. The rectangle above was still fitted to the image's own texture.
    if (const Button* b = gameObject().getComponent<Button>(); b && b->isActiveAndEnabled()) {
        shown = b->shownTexture(texture);
        const Color k = b->shownTint();
        tint = {tint.r * k.r, tint.g * k.g, tint.b * k.b, tint.a * k.a};
    }
    if (tint.a <= 0.0f) return;
    ScreenQuad q;
    q.corners[0] = {r.x, r.y};
    q.corners[1] = {r.xMax(), r.y};
    q.corners[2] = {r.xMax(), r.yMax()};
    q.corners[3] = {r.x, r.yMax()};
    Vector2 uvMin{0, 0}, uvMax{1, 1};
    if (scaleMode == ImageScaleMode::ScaleAndCrop && shown && shown->width() > 0 && shown->height() > 0) {
        const float textureAspect = static_cast<float>(shown->width()) / static_cast<float>(shown->height());
        const float rectAspect = r.width / r.height;
        if (rectAspect > textureAspect) {
            // A square texture in a 200 x 100 rectangle gives 1 / 2 = 0.5 kept, so v runs from
            // 0.25 to 0.75.
            const float kept = textureAspect / rectAspect; // of the texture's height
            uvMin.y = (1 - kept) * 0.5f;
            uvMax.y = (1 + kept) * 0.5f;
        } else {
            const float kept = rectAspect / textureAspect; // of its width
            uvMin.x = (1 - kept) * 0.5f;
            uvMax.x = (1 + kept) * 0.5f;
        }
    }
    // A negative scale mirrors the picture.
    const Vector3 s = transform().lossyScale();
    // screenRect() drops the sign of the scale, so mirroring happens only here. Swapping after the
    // crop keeps the same part of the texture: 0.25..0.75 becomes 0.75..0.25.
    if (s.x < 0) std::swap(uvMin.x, uvMax.x);
    if (s.y < 0) std::swap(uvMin.y, uvMax.y);
    q.uvMin = uvMin;
    q.uvMax = uvMax;
    q.color = tint;
    q.texture = shown;
    out.push_back(std::move(q));
}

void Image::describe(Describe<Image>& d) {
    d.field("texture", &Image::texture)
        .field("color", &Image::color)
        .field("scaleMode", &Image::scaleMode)
        .field("raycastTarget", &Image::raycastTarget);
}

const std::vector<std::string>& imageScaleModeNames() {
    // The order must follow ImageScaleMode; being static, the list stays valid for callers that
    // keep the reference.
    static const std::vector<std::string> names{"StretchToFill", "ScaleToFit", "ScaleAndCrop"};
    return names;
}

} // namespace engine
