// Material: what a renderer draws with. Colour, main texture with offset and scale, and named
// float values (such as "_Cutoff" for the circular timer). Shared between every renderer (and
// canvas text) that holds the same pointer; loaded by name from content/materials/.
//
// content/materials/NAME.json (every key optional, "comment" ignored):
//   { "color": [r, g, b, a], "texture": "TextureName", "offset": [u, v], "scale": [u, v],
//     "shading": "lit" | "unlit", "transparent": false, "floats": { "_Cutoff": 1 } }
//
// "_Cutoff" (0..1) is the share of the main texture's alpha range that is drawn: a fragment is
// kept only where the texture alpha is above 1 - _Cutoff. So 1 draws every pixel with any alpha
// and 0 draws nothing; with a texture whose alpha falls along a sweep (the circular timer's
// ring: 1 where the sweep starts, down towards 0 where it ends, 0 off the ring) the drawn part
// shrinks back to the start as _Cutoff runs from 1 to 0. While a material has "_Cutoff", the
// texture alpha only masks: the drawn alpha is the material colour's.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/core/Assets.h"
#include "engine/core/Math.h"

namespace engine {

class Texture;

enum class Shading { Lit, Unlit };

class Material final : public Asset {
public:
    Color color = Color::white();
    std::shared_ptr<Texture> mainTexture; // none: plain colour
    Vector2 mainTextureOffset{0, 0};
    Vector2 mainTextureScale{1, 1};
    Shading shading = Shading::Lit;
    bool transparent = false; // blended, drawn after opaque geometry

    float getFloat(const std::string& name, float fallback = 0.0f) const {
        auto it = floats_.find(name);
        return it == floats_.end() ? fallback : it->second;
    }
    void setFloat(const std::string& name, float value) { floats_[name] = value; }
    bool hasFloat(const std::string& name) const { return floats_.count(name) != 0; }

    // A copy with its own values (for a renderer that changes its material alone).
    std::shared_ptr<Material> clone() const { return std::make_shared<Material>(*this); }

    // The asset loader of kind "material": content/materials/NAME.json, with its texture
    // loaded through the texture loader. Returns nullptr and sets `error` (naming the file and
    // the key) for a missing file, bad JSON, an unknown key, a wrong value or a missing texture.
    static std::shared_ptr<Asset> loadByName(const std::string& name, std::string& error);

private:
    std::map<std::string, float> floats_;
};

// Scene-wide lighting of the current engine (each has its own), read by the renderer every
// frame. The render system sets the ambient colour from a scene's "ambientLight" setting
// ([r, g, b] or [r, g, b, a]) when the scene loads, and back to the default when a scene has none.
namespace RenderSettings {
Color ambientLight();
void setAmbientLight(Color c);
Color defaultAmbientLight(); // (0.2, 0.2, 0.2, 1)
void reset();                // the default ambient colour (tests)
} // namespace RenderSettings

} // namespace engine
