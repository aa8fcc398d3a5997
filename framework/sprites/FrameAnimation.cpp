// FrameAnimation: frame stepping over the renderer's material and the anchor's scale.
#include "framework/sprites/FrameAnimation.h"

#include <limits>

#include "engine/core/FieldCodec.h"
#include "engine/core/Time.h"
#include "engine/render/Renderer.h"
#include "framework/sprites/AnimationFrameHandler.h"

namespace gd {

void FrameAnimation::describe(engine::Describe<FrameAnimation>& d) {
    d.inherit<CAction>()
        .field("_anchor", &FrameAnimation::_anchor)
        .field("_repeatCount", &FrameAnimation::_repeatCount)
        .field("_returnToOriginalFrame", &FrameAnimation::_returnToOriginalFrame)
        .field("_scale", &FrameAnimation::_scale);
}

void FrameAnimation::runAction() {
    if (meState != ActionState::ActionNotRunning) return;
    AnimationFrameHandler* handler = gameObject().getComponent<AnimationFrameHandler>();
    if (!handler) return;
    uvCoords = handler->getUVCoordForAnimationName(animationName);
    _anchor = handler->_anchor;
    if (engine::Renderer* renderer = gameObject().getComponent<engine::Renderer>()) {
        const engine::Material& m = renderer->material();
        originalUV = {m.mainTextureOffset.x, m.mainTextureOffset.y, m.mainTextureScale.x, m.mainTextureScale.y};
    }
    if (engine::GameObject* anchor = _anchor.get()) originalScale = anchor->transform().localScale();
    meState = ActionState::ActionRun;
    mfDurationPerFrame = _duration / static_cast<float>(uvCoords.size());
}

void FrameAnimation::update() {
    // Without frames it never steps, whatever the duration's sign.
    if (meState != ActionState::ActionRun || uvCoords.empty()) return;
    mfTime += engine::Time::deltaTime();
    if (mfTime >= mfDurationPerFrame) {
        stepFrame();
        mfTime = 0;
    }
}

void FrameAnimation::stepFrame() {
    const auto count = static_cast<std::int32_t>(uvCoords.size());
    // The first step of a fresh animation shows frame 1; frame 0 closes each cycle.
    ++curFrameNumber;
    if (curFrameNumber >= count) curFrameNumber = 0;
    const engine::Vector4 frame = uvCoords[static_cast<std::size_t>(curFrameNumber)];

    if (engine::Renderer* renderer = gameObject().getComponent<engine::Renderer>()) {
        engine::Material& m = renderer->material();
        m.mainTextureOffset = {frame.x, frame.y};
        m.mainTextureScale = {frame.z, frame.w};
    }
    if (engine::GameObject* anchor = _anchor.get()) {
        // Proportions relative to the material's rectangle at runAction; an axis whose
        // rectangle was 0 has no proportion and keeps its scale instead of becoming NaN.
        const float sx = originalUV.z != 0 ? frame.z / originalUV.z * originalScale.x : originalScale.x;
        const float sy = originalUV.w != 0 ? frame.w / originalUV.w * originalScale.y : originalScale.y;
        anchor->transform().setLocalScale({sx, sy, originalScale.z});
    }

    if (mfCompletion < std::numeric_limits<std::int32_t>::max()) ++mfCompletion;
    if (mfCompletion < count) return;
    if (_repeatCount > 0) {
        --_repeatCount;
        mfCompletion = 0;
    } else if (_repeatCount == 0) {
        meState = ActionState::ActionComplete;
        if (animationCompleteCallBack) {
            animationComplete call = animationCompleteCallBack;
            call(this);
        }
    }
    // Negative: for ever; every later step completes a cycle again.
}

} // namespace gd
