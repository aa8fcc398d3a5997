// Texture recipes: parsing textures.json into drawing operations, painting them onto an RGBA
// canvas with analytic anti-aliasing, and PNG encoding. Rendering is pure and deterministic.
#pragma once

#include "RecipeReader.h"
#include "Shapes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace assetgen {

// Premultiplied RGBA, components 0..1 (sRGB values, blended as they are).
struct Color {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
};

// A colour source: solid or a gradient, sampled in the operation's own coordinates.
class Paint {
public:
    virtual ~Paint() = default;
    virtual Color at(Vec2 p) const = 0;
};

enum class Blend {
    Over,  // normal painting
    Atop,  // paints only where the canvas already has coverage; keeps the canvas alpha
    Erase, // removes coverage
};

// One drawing operation. A null shape covers the whole canvas.
struct DrawOp {
    ShapePtr shape;
    std::unique_ptr<Paint> fill;    // may be null (outline or shadow only)
    std::unique_ptr<Paint> outline; // drawn outside the shape, outlineWidth thick
    float outlineWidth = 0.0f;
    bool shadow = false;
    Vec2 shadowOffset{0.0f, 0.0f};
    float shadowBlur = 0.0f;
    Color shadowColor;
    float alpha = 1.0f;
    Blend blend = Blend::Over;
    Affine toCanvas; // the operation's coordinates -> canvas pixels
};

// A variant drawn from the same operations (e.g. the pressed and disabled look of a button).
struct StateStyle {
    std::string name;
    float scale = 1.0f;      // about the texture centre
    Vec2 offset{0.0f, 0.0f}; // pixels
    float shade = 1.0f;      // colour multiplier
    float saturation = 1.0f; // 0 grey .. 1 unchanged
    float alpha = 1.0f;
};

struct TextureRecipe {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<DrawOp> ops;
    std::vector<StateStyle> states; // extra outputs NAME_<state>
    // An application icon rather than a texture of the game: drawn square at each of these sizes
    // (in pixels), the recipe's own size scaled to fit.
    std::vector<int> iconSizes;
};

// Straight-alpha 8-bit RGBA, rows top to bottom.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// Parses a textures recipe file; throws RecipeError naming the file and JSON path.
std::vector<TextureRecipe> loadTextureRecipes(const std::string& file);

// Float premultiplied canvas the operations are painted on.
class Canvas {
public:
    Canvas(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    // view maps canvas coordinates of the recipe onto this canvas (state scale, contact sheet).
    void draw(const DrawOp& op, const Affine& view);
    // Draws an image scaled into the rectangle (x, y, w, h) with area filtering.
    void blit(const Image& image, float x, float y, float w, float h);
    void applyState(const StateStyle& state);
    // Converts to 8-bit straight alpha; fully transparent pixels take their neighbours' colour so
    // that filtering at shape edges does not pull in black.
    Image toImage() const;

private:
    void composite(std::size_t index, const Color& src, Blend blend);
    int width_, height_;
    std::vector<float> px_;
};

// The texture, or its variant when state is not null.
Image renderTexture(const TextureRecipe& recipe, const StateStyle* state);
// An icon recipe drawn at size x size pixels.
Image renderIcon(const TextureRecipe& recipe, int size);
std::vector<std::uint8_t> encodePng(const Image& image);

} // namespace assetgen
