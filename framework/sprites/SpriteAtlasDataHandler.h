// SpriteAtlasDataHandler: holds a sprite atlas description and answers lookups of named frames
// with their pixel rectangles. Frames come only from the handler's list, which nothing fills
// yet (no atlas format is read), so every lookup finds nothing and logs so.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/Component.h"
#include "engine/core/Registry.h"

namespace gd {

// One frame of the atlas texture, in pixels.
struct LoadedSpriteDataParams {
    std::string _filename; // the frame's name; lookups compare it exactly
    std::int32_t _iLeftPixel = 0;
    std::int32_t _iBottomPixel = 0;
    std::int32_t _iWidth = 0;
    std::int32_t _iHeight = 0;
};

class SpriteAtlasDataHandler : public engine::Component {
public:
    static void describe(engine::Describe<SpriteAtlasDataHandler>& d);

    std::shared_ptr<engine::TextAsset> _spriteAtlastextAsset;       // the atlas description
    std::vector<LoadedSpriteDataParams> marrLoadedSpriteDataParams; // the frames known

    // The frame whose _filename equals the name, or nullptr. Valid until the list changes.
    const LoadedSpriteDataParams* getLoadedSpriteData(const std::string& strfilename) const;
};

// The lookup shared by SpriteData and AnimationFrameHandler: asks the handler (which may be
// missing) and logs "Sprite frame named <name> unavailable" when the frame is not found.
const LoadedSpriteDataParams* findSpriteFrame(const engine::Ref<SpriteAtlasDataHandler>& atlas,
                                              const std::string& name);

} // namespace gd
