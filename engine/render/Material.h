// Material: what a renderer draws with. Colour, main texture with offset and scale, and named
// float values (such as "_Cutoff" for the circular timer). Shared between every renderer (and
// canvas text) that holds the same pointer; loaded by name from content/materials/.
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

private:
    std::map<std::string, float> floats_;
};

// Scene-wide lighting, read by the renderer every frame.
namespace RenderSettings {
Color ambientLight();
void setAmbientLight(Color c);
} // namespace RenderSettings

} // namespace engine
