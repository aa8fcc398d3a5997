// AnimationFrameHandler and its start-up component.
#include "framework/sprites/AnimationFrameHandler.h"

#include "engine/core/Engine.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "framework/sprites/FrameAnimation.h"

namespace gd {

// Drives flip-book animation by turning a requested name into a FrameAnimation component on the
// same object. start requests "Run" while nothing is initialised, so the name is merely stored,
// and adds an AnimationStartUpScr whose first update calls Init. Init sets the batcher's material,
// marks the handler initialised and plays the stored name. From then on runAnimationNamed replaces
// the running action directly, and that action calls back for its frame rectangles when it is run
// and again when it completes.
void AnimationFrameHandler::describe(engine::Describe<AnimationFrameHandler>& d) {
    d.field("_anchor", &AnimationFrameHandler::_anchor)
        .field("_ArrAnimationdata", &AnimationFrameHandler::_ArrAnimationdata)
        .field("_SpriteManager", &AnimationFrameHandler::_SpriteManager)
        .field("_SpriteAtlasDataHandler", &AnimationFrameHandler::_SpriteAtlasDataHandler)
        .field("_SpriteFrameName", &AnimationFrameHandler::_SpriteFrameName)
        .field("_scale", &AnimationFrameHandler::_scale)
        .method("Init", &AnimationFrameHandler::Init)
        .method("runAnimationNamed", &AnimationFrameHandler::runAnimationNamed)
        .method("setFrameWithName", &AnimationFrameHandler::setFrameWithName);
}

// The request for "Run" replaces a name stored earlier, because the last one wins. If Init has
// already succeeded, "Run" plays at once and the start-up component's later Init call returns
// without effect.
void AnimationFrameHandler::start() {
    if (!_anchor) _anchor = &gameObject();
    runAnimationNamed("Run");
    tStartupScript = gameObject().addComponent<AnimationStartUpScr>();
}

void AnimationFrameHandler::Init() {
    // A refused Init changes nothing, so it can be called again once both references are set. The
    // start-up component calls it just once, so that later call has to come from elsewhere.
    if (mbInitialized || !_SpriteManager || !_SpriteAtlasDataHandler) return;
    if (AnimationStartUpScr* startup = tStartupScript.get()) engine::destroy(startup);
    tStartupScript.reset();
    if (engine::Renderer* renderer = gameObject().getComponent<engine::Renderer>())
        renderer->setSharedMaterial(_SpriteManager->material);
    else
        engine::Log::warning("AnimationFrameHandler on '" + gameObject().name() + "': no renderer to animate");
    setFrameWithName(_SpriteFrameName);
    // Must be set before the stored name is played: otherwise runAnimationNamed would store the
    // name again and the reset below would discard it.
    mbInitialized = true;
    if (mdefaultAnimation) {
        std::string name = *mdefaultAnimation;
        runAnimationNamed(name);
        mdefaultAnimation.reset();
    }
}

void AnimationFrameHandler::setFrameWithName(const std::string& frameName) { getSpriteDataParamWithName(frameName); }

void AnimationFrameHandler::setVisible(bool p_boolVal) {
    if (engine::Renderer* renderer = gameObject().getComponent<engine::Renderer>()) renderer->setEnabled(p_boolVal);
}

void AnimationFrameHandler::runAnimationNamed(const std::string& animationName) {
    if (!mbInitialized) {
        mdefaultAnimation = animationName;
        return;
    }
    // The old animation is stopped before the new name is looked up, so an unknown name leaves the
    // object without a running animation.
    if (FrameAnimation* running = mCurFrameAnimation.get()) {
        running->meState = ActionState::ActionNotRunning;
        engine::destroy(running);
    }
    const AnimationDataParams* entry = getAnimationDataForAnimationName(animationName);
    if (!entry) {
        engine::Log::debug("Animation doesnt exist");
        return;
    }
    auto* animation = gameObject().addComponent<FrameAnimation>();
    animation->animationName = animationName;
    animation->_repeatCount = entry->_loopCycles;
    // With _fps 30 the whole cycle lasts 0.5 s, and runAction splits that over the frames: 0.25 s
    // each for two frames. A larger _fps therefore plays slower.
    animation->_duration = static_cast<float>(entry->_fps) / 60.0f;
    // Captures a Ref instead of a bare this, so that completion can check whether the handler is
    // still there.
    animation->animationCompleteCallBack = [self = engine::Ref<AnimationFrameHandler>(this)](FrameAnimation* a) {
        if (AnimationFrameHandler* h = self.get()) h->AnimationCompleted(a);
    };
    // runAction reads animationName and _duration, so both must be filled in before this call.
    animation->runAction();
    mCurFrameAnimation = animation;
}

std::vector<engine::Vector4> AnimationFrameHandler::getUVCoordForAnimationName(const std::string& animationName) const {
    const AnimationDataParams* entry = getAnimationDataForAnimationName(animationName);
    if (!entry) {
        engine::Log::debug("No such animation available");
        return {};
    }
    std::vector<engine::Vector4> rects;
    rects.reserve(entry->_frameNames.size());
    // A frame that is not found still adds a rectangle, which keeps the cycle length equal to the
    // number of frame names.
    for (const std::string& frameName : entry->_frameNames) rects.push_back(getUVCoordForFrame(frameName));
    return rects;
}

const LoadedSpriteDataParams* AnimationFrameHandler::getSpriteDataParamWithName(const std::string& p_filename) const {
    return findSpriteFrame(_SpriteAtlasDataHandler, p_filename);
}

// With duplicate names the first entry wins. The pointer refers into _ArrAnimationdata and is
// valid until that list changes.
const AnimationDataParams*
AnimationFrameHandler::getAnimationDataForAnimationName(const std::string& animationName) const {
    for (const auto& entry : _ArrAnimationdata)
        if (entry._name == animationName) return &entry;
    return nullptr;
}

engine::Vector4 AnimationFrameHandler::getUVCoordForFrame(const std::string& frameName) const {
    // A found frame's pixel rectangle would need the atlas texture's size to become a texture
    // rectangle; no atlas is read yet, so every frame is (0, 0, 0, 0).
    getSpriteDataParamWithName(frameName);
    return {0, 0, 0, 0};
}

void AnimationFrameHandler::AnimationCompleted(FrameAnimation*) {
    if (!animationCompleteCallBack) return;
    // Calls a copy, so the callback may replace or clear animationCompleteCallBack while it runs.
    animationComplete call = animationCompleteCallBack;
    call();
}

void AnimationStartUpScr::describe(engine::Describe<AnimationStartUpScr>&) {}

void AnimationStartUpScr::update() {
    if (mbInitialized) return;
    if (AnimationFrameHandler* handler = gameObject().getComponent<AnimationFrameHandler>()) handler->Init();
    mbInitialized = true;
}

} // namespace gd
