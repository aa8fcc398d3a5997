// AnimationFrameHandler: flip-book animation of a textured object. It holds named animations,
// plays one at a time by name as a FrameAnimation action on its own object, and initialises
// itself through an AnimationStartUpScr it adds when it starts ("Run" is requested then and
// played at initialisation). Frame rectangles come from the atlas handler by frame name; none
// is found yet, so every rectangle is (0, 0, 0, 0).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Registry.h"
#include "engine/sprites/SpriteManager.h"
#include "framework/sprites/AnimationDataParams.h"
#include "framework/sprites/SpriteAtlasDataHandler.h"

namespace gd {

class AnimationStartUpScr;
class FrameAnimation;

class AnimationFrameHandler : public engine::Component {
public:
    using animationComplete = std::function<void()>;

    static void describe(engine::Describe<AnimationFrameHandler>& d);

    engine::Ref<engine::GameObject> _anchor; // rescaled to the frame proportions; own object if missing at start
    std::vector<AnimationDataParams> _ArrAnimationdata;
    engine::Ref<engine::SpriteManager> _SpriteManager; // supplies the material
    engine::Ref<SpriteAtlasDataHandler> _SpriteAtlasDataHandler;
    std::string _SpriteFrameName;                // frame looked up at initialisation
    engine::Vector2 _scale{0.5f, 0.5f};          // not read
    animationComplete animationCompleteCallBack; // raised when an animation completes
    bool mbInitialized = false;
    engine::Ref<AnimationStartUpScr> tStartupScript;
    engine::Ref<FrameAnimation> mCurFrameAnimation; // the animation running now
    std::optional<std::string> mdefaultAnimation;   // requested before initialisation

    void start() override;

    // Silent when already initialised or without batcher and atlas handler.
    void Init();
    // Before initialisation only remembers the name (the last one wins). Otherwise stops and
    // destroys the running animation and starts the named one ("Animation doesnt exist" in the
    // log when no entry has that name).
    void runAnimationNamed(const std::string& animationName);
    void setFrameWithName(const std::string& frameName);
    // Shows or hides the renderer of its own object.
    void setVisible(bool p_boolVal);
    // One rectangle per frame name of the named animation, in order; empty (after the log line
    // "No such animation available") when there is no such animation.
    std::vector<engine::Vector4> getUVCoordForAnimationName(const std::string& animationName) const;

private:
    const LoadedSpriteDataParams* getSpriteDataParamWithName(const std::string& p_filename) const;
    const AnimationDataParams* getAnimationDataForAnimationName(const std::string& animationName) const;
    engine::Vector4 getUVCoordForFrame(const std::string& frameName) const;
    void AnimationCompleted(FrameAnimation* animation);
};

// Initialises the AnimationFrameHandler of its object on its first frame, then does nothing.
class AnimationStartUpScr : public engine::Component {
public:
    static void describe(engine::Describe<AnimationStartUpScr>& d);
    bool mbInitialized = false;
    void update() override;
};

} // namespace gd
