// SpriteAtlasDataHandler: frame lookups by name.
#include "framework/sprites/SpriteAtlasDataHandler.h"

#include "engine/core/FieldCodec.h"
#include "engine/core/Log.h"

namespace gd {

// Finds atlas frames by a linear, case-sensitive scan of the frame list, in which the first of two
// equal names wins. findSpriteFrame wraps that scan for callers whose handler may be unset.
void SpriteAtlasDataHandler::describe(engine::Describe<SpriteAtlasDataHandler>& d) {
    d.field("_spriteAtlastextAsset", &SpriteAtlasDataHandler::_spriteAtlastextAsset);
}

const LoadedSpriteDataParams* SpriteAtlasDataHandler::getLoadedSpriteData(const std::string& strfilename) const {
    for (const auto& frame : marrLoadedSpriteDataParams)
        if (frame._filename == strfilename) return &frame;
    return nullptr;
}

const LoadedSpriteDataParams* findSpriteFrame(const engine::Ref<SpriteAtlasDataHandler>& atlas,
                                              const std::string& name) {
    // An unset handler and an unknown name end alike: one debug line and nullptr, which callers
    // must expect.
    const LoadedSpriteDataParams* found = atlas ? atlas->getLoadedSpriteData(name) : nullptr;
    if (!found) engine::Log::debug("Sprite frame named " + name + " unavailable");
    return found;
}

} // namespace gd
