// SpriteData: binds its scene object to one sprite of the sprite batcher and offers scale,
// colour, visibility, animation and removal on it. It initialises itself through a
// SpriteStartUpScript it adds when it starts, after every object created with it has started.
// The frame lookup at initialisation goes to the atlas handler (which finds nothing yet); the
// operations work on the sprite bound to _Sprite by the layout.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Registry.h"
#include "engine/sprites/SpriteManager.h"
#include "framework/sprites/AnimationDataParams.h"
#include "framework/sprites/SpriteAtlasDataHandler.h"

namespace gd {

class SpriteStartUpScript;

class SpriteData : public engine::Component {
public:
    using animationComplete = std::function<void()>;

    static void describe(engine::Describe<SpriteData>& d);

    std::vector<AnimationDataParams> _ArrAnimationdata; // not read by SpriteData
    engine::Ref<engine::SpriteManager> _SpriteManager;  // the batcher the sprite belongs to
    engine::Ref<SpriteAtlasDataHandler> _SpriteAtlasDataHandler;
    std::string _SpriteFrameName;        // looked up at initialisation
    engine::Ref<engine::Sprite> _Sprite; // the sprite operated on
    std::int32_t _ZOrder = 0;            // not read
    animationComplete animationCompleteCallBack;
    engine::Vector2 mvSpriteOriginalSize{0, 0}; // frame size in pixels; set by no lookup yet
    float mfInversePTMRatio = 1.0f / 32;        // world units per pixel
    engine::Vector2 mfScale{1, 1};              // the last scale set
    bool mbInitialized = false;
    std::optional<std::string> mdefaultAnimation; // requested before initialisation; not played later
    engine::Ref<SpriteStartUpScript> tStartupScript;

    // Adds the start-up component that calls Init on its first frame.
    void start() override;

    // Logs and stops when called twice or without batcher and atlas handler.
    void Init();
    // Sets the sprite's size to scale × frame size × world units per pixel.
    void setScale(engine::Vector2 pScale);
    // These need a bound sprite and do nothing without one.
    void setColor(engine::Color pSpriteColor);
    void setVisible(bool p_boolVal);
    // Before initialisation only remembers the name.
    void runAnimationWithAnimationName(const std::string& p_name);
    // Removes the sprite from its batcher (which destroys it) and clears _Sprite.
    void removeSprite();
    // Raises animationCompleteCallBack.
    void onAnimationCompleted();

private:
    const LoadedSpriteDataParams* getSpriteDataParamWithName(const std::string& p_filename) const;
};

// Initialises the SpriteData of its object on its first frame, then does nothing.
class SpriteStartUpScript : public engine::Component {
public:
    static void describe(engine::Describe<SpriteStartUpScript>& d);
    bool mbInitialized = false;
    void update() override;
};

} // namespace gd
