// The asset roots pointed elsewhere for one test (a scratch folder, a fixture tree): the content
// and/or generated-asset root set while it lives, put back after, the asset cache cleared both
// times.
#pragma once

#include <filesystem>
#include <optional>
#include <utility>

#include "engine/core/Assets.h"

namespace gdtest {

class AssetRoots {
public:
    // The content root only.
    explicit AssetRoots(std::filesystem::path content) : AssetRoots(std::move(content), std::nullopt) {}
    // Either root, or both; a root not given stays where it is.
    AssetRoots(std::optional<std::filesystem::path> content, std::optional<std::filesystem::path> generated)
        : savedContent_(engine::Assets::contentRoot()), savedGenerated_(engine::Assets::generatedRoot()) {
        if (content) engine::Assets::setContentRoot(std::move(*content));
        if (generated) engine::Assets::setGeneratedRoot(std::move(*generated));
        engine::Assets::clearCache();
    }
    ~AssetRoots() {
        engine::Assets::setContentRoot(savedContent_);
        engine::Assets::setGeneratedRoot(savedGenerated_);
        engine::Assets::clearCache();
    }
    AssetRoots(const AssetRoots&) = delete;
    AssetRoots& operator=(const AssetRoots&) = delete;

private:
    std::filesystem::path savedContent_, savedGenerated_;
};

} // namespace gdtest
