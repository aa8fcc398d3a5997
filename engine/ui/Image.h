// Image: a canvas picture (see Canvas.h for its space and drawing order), tinted by a colour in
// which 0.5 grey is neutral: the drawn tint is 2 x colour per channel, clamped to 1, so the
// default colour (0.5, 0.5, 0.5, 0.5) shows the texture as it is, and alpha fades it out only
// below 0.5.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Registry.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"

namespace engine {

// How a texture fills the element's rectangle.
enum class ImageScaleMode {
    StretchToFill, // the whole texture over the whole rectangle
    ScaleToFit,    // the whole texture, keeping its width / height, centred in the rectangle;
                   // the fitted rectangle is the one drawn and hit
    ScaleAndCrop,  // the whole rectangle, keeping the texture's width / height, cropped centred
};

class Image final : public CanvasElement {
public:
    // Layout fields: "texture" (a texture name), "color", "scaleMode", "raycastTarget".
    std::shared_ptr<Texture> texture; // none: a plain rectangle of the colour
    Color color{0.5f, 0.5f, 0.5f, 0.5f};
    ImageScaleMode scaleMode = ImageScaleMode::StretchToFill;

    // The colour the texture is multiplied with when drawn (2 x colour, clamped to 0..1).
    Color drawnColor() const;

    using CanvasElement::screenRect;
    Rect screenRect(int screenWidth, int screenHeight) const override;
    void appendQuads(std::vector<ScreenQuad>& out, int screenWidth, int screenHeight) const override;

    static void describe(Describe<Image>& d);
};

// Registered names of ImageScaleMode, in enum order, for layouts.
const std::vector<std::string>& imageScaleModeNames();

} // namespace engine
