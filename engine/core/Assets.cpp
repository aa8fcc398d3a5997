// Asset loaders by kind and the by-name cache.
#include "engine/core/Assets.h"

#include "engine/core/Files.h"

#include <fstream>
#include <map>
#include <sstream>

namespace engine::Assets {

namespace {
// Keeps the two roots, the loader table and the cache in one process-wide State, built on first
// use so that registration may happen at any point of startup. loadAny() answers from the cache
// and runs the type's loader only on a miss, while put() fills the same cache from code. A changed
// root therefore has no effect on names already cached.
struct State {
    std::filesystem::path content = "content";
    std::filesystem::path generated = "assets";
    std::map<std::type_index, std::pair<std::string, Loader>> loaders;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Asset>> cache;
};
State& st() {
    static State s;
    return s;
}
} // namespace

void setContentRoot(std::filesystem::path root) { st().content = std::move(root); }
const std::filesystem::path& contentRoot() { return st().content; }
void setGeneratedRoot(std::filesystem::path root) { st().generated = std::move(root); }
const std::filesystem::path& generatedRoot() { return st().generated; }

void registerLoader(std::type_index type, std::string kind, Loader loader) {
    // Registering a type again replaces its kind and loader; assets already cached for it stay.
    st().loaders[type] = {std::move(kind), std::move(loader)};
}

std::string kindName(std::type_index type) {
    auto it = st().loaders.find(type);
    return it == st().loaders.end() ? std::string("asset") : it->second.first;
}

std::shared_ptr<Asset> loadAny(std::type_index type, const std::string& name, std::string& error) {
    auto key = std::make_pair(type, name);
    if (auto it = st().cache.find(key); it != st().cache.end()) return it->second;
    auto lit = st().loaders.find(type);
    if (lit == st().loaders.end()) {
        error = "no loader for this kind of asset ('" + name + "')";
        return nullptr;
    }
    auto a = lit->second.second(name, error);
    // Only successes are cached, so a name that failed runs its loader again on the next request.
    if (a) {
        a->setName(name);
        st().cache[key] = a;
    }
    return a;
}

// The key is read from the asset, so it must be non-null and already named; an entry with the same
// type and name is replaced.
void put(std::type_index type, std::shared_ptr<Asset> asset) { st().cache[{type, asset->name()}] = std::move(asset); }

void clearCache() { st().cache.clear(); }

void registerCoreLoaders() {
    registerLoader(typeid(TextAsset), "text asset",
                   [](const std::string& name, std::string& error) -> std::shared_ptr<Asset> {
                       // A leading '/' would make the joined path drop the content root, and ".."
                       // could climb out of it; "a/b" passes, but so strict a test also refuses
                       // "a..b".
                       if (name.empty() || name.find("..") != std::string::npos || name[0] == '/') {
                           error = "bad text asset name '" + name + "'";
                           return nullptr;
                       }
                       // The order decides ties: with both x.txt and x.json present, "x" loads
                       // x.txt.
                       for (const char* ext : {".txt", ".json"}) {
                           std::ifstream f(contentRoot() / "text" / (name + ext), std::ios::binary);
                           if (!f) continue;
                           std::ostringstream ss;
                           ss << f.rdbuf();
                           auto t = std::make_shared<TextAsset>();
                           t->text = ss.str();
                           return t;
                       }
                       error = "no text asset named '" + name + "' in " + Files::utf8(contentRoot() / "text");
                       return nullptr;
                   });
}

} // namespace engine::Assets
