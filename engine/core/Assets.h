// Assets loaded by name (textures, clips, fonts, materials, text), cached once loaded. Each kind
// registers a loader; layouts name assets by their name and an unknown name is a load error.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>

namespace engine {

class Asset {
public:
    virtual ~Asset() = default;
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }

private:
    std::string name_;
};

// A text file from content/text/ (NAME.txt or NAME.json).
class TextAsset final : public Asset {
public:
    std::string text;
};

namespace Assets {

// content/ (layouts, settings, text) and the folder of generated textures and sounds.
void setContentRoot(std::filesystem::path root);
const std::filesystem::path& contentRoot();
void setGeneratedRoot(std::filesystem::path root);
const std::filesystem::path& generatedRoot();

// A loader returns the asset, or nullptr and sets `error` (e.g. "no texture named 'x'").
using Loader = std::function<std::shared_ptr<Asset>(const std::string& name, std::string& error)>;
void registerLoader(std::type_index type, std::string kind, Loader loader);
std::string kindName(std::type_index type);

std::shared_ptr<Asset> loadAny(std::type_index type, const std::string& name, std::string& error);
template <class A>
std::shared_ptr<A> load(const std::string& name, std::string* error = nullptr) {
    std::string err;
    auto a = std::dynamic_pointer_cast<A>(loadAny(typeid(A), name, err));
    if (error) *error = err;
    return a;
}
// Puts an asset made in code under its name (tests, generated meshes).
void put(std::type_index type, std::shared_ptr<Asset> asset);
void clearCache();

// Registers the core kinds (text).
void registerCoreLoaders();

} // namespace Assets

} // namespace engine
