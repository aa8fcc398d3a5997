// Text: a canvas label (see Canvas.h for its space and drawing order), rasterised with SDL2_ttf
// through TextRaster's cache, so an unchanged text is not rasterised again. Drawn in
// colour x the colour of its material; texts that name the same material share it, so fading
// that material's colour fades all of them.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Registry.h"
#include "engine/render/Material.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/TextRaster.h"

namespace engine {

// Which point of the text's box sits at the element's position.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text final : public CanvasElement {
public:
    // Layout fields: "text", "fontSize", "color", "anchor", "alignment", "bold",
    // "outlineWidth", "outlineColor", "material" (a material name), "raycastTarget".
    std::string text;
    int fontSize = 32; // pixels
    Color color = Color::white();
    TextAnchor anchor = TextAnchor::MiddleCenter;
    TextAlignment alignment = TextAlignment::Center; // of the lines within the box
    bool bold = false;
    int outlineWidth = 0;                // pixels; 0 for none
    Color outlineColor = Color::black(); // its alpha is multiplied by the text's drawn alpha

    // The material as named in the layout, shared with every text naming it; may be nullptr.
    const std::shared_ptr<Material>& sharedMaterial() const { return material_; }
    void setSharedMaterial(std::shared_ptr<Material> m) { material_ = std::move(m); }
    // The material whose colour tints this text: the shared one, or, when there is none, a
    // white material made on first use for this text alone (not copied by clones).
    Material& material();

    // color x material colour, per channel.
    Color drawnColor() const;
    TextStyle style() const;
    // The current picture (rasterised now if the text or its style changed). Never null.
    std::shared_ptr<const RasterText> raster() const;

    using CanvasElement::screenRect;
    Rect screenRect(int screenWidth, int screenHeight) const override;
    void appendQuads(std::vector<ScreenQuad>& out, int screenWidth, int screenHeight) const override;

    static void describe(Describe<Text>& d);
    // A text that is not shown lets go of its picture, so that the cache can forget it.
    void onDisable() override;

private:
    std::shared_ptr<Material> material_;
    std::shared_ptr<Material> ownMaterial_;
    // The picture last made, and what it was made of: an unchanged text is laid out once and
    // then neither looked up nor measured again.
    mutable std::shared_ptr<const RasterText> raster_;
    mutable std::string rasterText_;
    mutable TextStyle rasterStyle_;
    mutable long long rasterGeneration_ = -1;
};

// Registered names of TextAnchor and TextAlignment, in enum order, for layouts.
const std::vector<std::string>& textAnchorNames();
const std::vector<std::string>& textAlignmentNames();

} // namespace engine
