// The material loader (content/materials/NAME.json) and the scene-wide render settings.
#include "engine/render/Material.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Context.h"
#include "engine/core/Files.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

using nlohmann::json;

// Reads one material document; every problem becomes a message naming the file and the key.
class MaterialReader {
public:
    explicit MaterialReader(std::string file) : file_(std::move(file)) {}

    // Fills a fresh material key by key; keys that are absent keep the defaults set in Material.
    // The first problem ends the read through fail(), which drops the half-filled material, so a
    // caller gets either a complete one or nullptr.
    std::shared_ptr<Material> read(const json& doc, std::string& error) {
        if (!doc.is_object()) return fail(error, "", "expected a JSON object");
        auto m = std::make_shared<Material>();
        for (auto& [key, value] : doc.items()) {
            if (key == "comment") continue;
            if (key == "color") {
                // Alpha starts at 1 because floats() leaves elements the array does not supply
                // untouched: [1, 0, 0] becomes (1, 0, 0, 1).
                float v[4] = {0, 0, 0, 1};
                if (!floats(value, 3, 4, v)) return fail(error, key, "expected [r, g, b] or [r, g, b, a]");
                m->color = {v[0], v[1], v[2], v[3]};
            } else if (key == "texture") {
                // An explicit null counts as leaving the key out, so the material stays plain
                // coloured.
                if (value.is_null()) continue;
                if (!value.is_string()) return fail(error, key, "expected a texture name");
                std::string why;
                m->mainTexture = Assets::load<Texture>(value.get<std::string>(), &why);
                if (!m->mainTexture)
                    return fail(error, key, why.empty() ? "no texture named '" + value.get<std::string>() + "'" : why);
            } else if (key == "offset" || key == "scale") {
                float v[2] = {0, 0};
                if (!floats(value, 2, 2, v)) return fail(error, key, "expected [u, v]");
                (key == "offset" ? m->mainTextureOffset : m->mainTextureScale) = {v[0], v[1]};
            } else if (key == "shading") {
                // A value that is not a string becomes "", which matches neither name and so
                // reaches the same error, where dump() shows what was written.
                std::string s = value.is_string() ? value.get<std::string>() : "";
                if (s == "lit")
                    m->shading = Shading::Lit;
                else if (s == "unlit")
                    m->shading = Shading::Unlit;
                else
                    return fail(error, key, "expected \"lit\" or \"unlit\", got " + value.dump());
            } else if (key == "transparent") {
                if (!value.is_boolean()) return fail(error, key, "expected true or false");
                m->transparent = value.get<bool>();
            } else if (key == "floats") {
                if (!value.is_object()) return fail(error, key, "expected an object of named numbers");
                for (auto& [fname, fvalue] : value.items()) {
                    float f = 0;
                    if (!number(fvalue, f)) return fail(error, key + "." + fname, "expected a finite number");
                    m->setFloat(fname, f);
                }
            } else {
                return fail(error, key,
                            "unknown key (expected color, texture, offset, scale, shading, transparent, floats)");
            }
        }
        return m;
    }

private:
    static bool number(const json& j, float& out) {
        if (!j.is_number()) return false;
        double d = j.get<double>();
        // The limit sits just under the largest float (about 3.4e38), so the cast below cannot
        // overflow: 1e39 is a finite double but is refused here.
        if (!std::isfinite(d) || std::fabs(d) > 3.0e38) return false;
        out = static_cast<float>(d);
        return true;
    }
    // Needs room for maxCount values in out. A failure part way leaves earlier elements written,
    // as [1, "x", 0] sets out[0] to 1, so callers must discard out when this returns false.
    static bool floats(const json& j, std::size_t minCount, std::size_t maxCount, float* out) {
        if (!j.is_array() || j.size() < minCount || j.size() > maxCount) return false;
        for (std::size_t i = 0; i < j.size(); ++i)
            if (!number(j[i], out[i])) return false;
        return true;
    }
    // Builds messages such as "FILE: at floats._Cutoff: expected a finite number"; an empty key,
    // used for the document as a whole, drops the "at" part. The nullptr result lets read() report
    // and leave in one statement.
    std::shared_ptr<Material> fail(std::string& error, const std::string& key, const std::string& what) {
        error = file_ + (key.empty() ? "" : ": at " + key) + ": " + what;
        return nullptr;
    }

    std::string file_;
};

struct RenderSettingsState {
    Color ambient = RenderSettings::defaultAmbientLight();
};
// One per engine, in its context.
RenderSettingsState& settingsState() { return Context::current().get<RenderSettingsState>(); }

} // namespace

std::shared_ptr<Asset> Material::loadByName(const std::string& name, std::string& error) {
    // The check comes before the name is joined into a path, so a refused name never reaches the
    // file system.
    if (!isSafeAssetName(name)) {
        error = "bad material name '" + name + "'";
        return nullptr;
    }
    std::filesystem::path file = Assets::contentRoot() / "materials" / (name + ".json");
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "no material named '" + name + "' (looked for " + Files::utf8(file) + ")";
        return nullptr;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // The false argument turns off exceptions: malformed text, an empty file included, gives a
    // discarded value that is tested next.
    json doc = json::parse(text.str(), nullptr, false);
    if (doc.is_discarded()) {
        error = Files::utf8(file) + ": not valid JSON";
        return nullptr;
    }
    return MaterialReader(Files::utf8(file)).read(doc, error);
}

namespace RenderSettings {
Color ambientLight() { return settingsState().ambient; }
void setAmbientLight(Color c) { settingsState().ambient = c; }
Color defaultAmbientLight() { return {0.2f, 0.2f, 0.2f, 1.0f}; }
// Touches the current engine's state only; other engines keep their ambient colour.
void reset() { settingsState().ambient = defaultAmbientLight(); }
} // namespace RenderSettings

} // namespace engine
