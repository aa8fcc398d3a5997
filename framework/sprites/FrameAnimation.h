// FrameAnimation: the flip-book action. Each frame step sets the texture offset and scale of
// the object's renderer material to the next frame's rectangle and rescales the anchor object
// so the frame keeps its proportions. Made, run and replaced by AnimationFrameHandler, from
// which it takes its frames and anchor; it writes the renderer's own material (a copy made on
// first use), not the batcher's shared one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "framework/actions/CAction.h"

namespace gd {

class FrameAnimation : public CAction {
public:
    using animationComplete = std::function<void(FrameAnimation* animationScr)>;

    static void describe(engine::Describe<FrameAnimation>& d);

    engine::Ref<engine::GameObject> _anchor; // taken from the handler at runAction
    std::int32_t _repeatCount = 0;           // extra cycles still to play; negative: for ever
    bool _returnToOriginalFrame = false;     // not read
    engine::Vector2 _scale{0.5f, 0.5f};      // not read
    // Frame rectangles: x, y = texture offset (u, v), z, w = texture scale (u, v).
    std::vector<engine::Vector4> uvCoords;
    std::string animationName;     // which animation of the handler to play
    engine::Vector4 originalUV;    // material offset (x, y) and scale (z, w) at runAction
    engine::Vector3 originalScale; // the anchor's local scale at runAction
    std::int32_t mfCompletion = 0; // frames shown in the present cycle
    float mfDurationPerFrame = 1;  // seconds
    float mfTime = 0;              // seconds since the last frame step
    ActionState meState = ActionState::ActionNotRunning;
    std::int32_t curFrameNumber = 0; // the frame shown last
    animationComplete animationCompleteCallBack;

    void ActionWith(float duration) { _duration = duration; }
    void ActionWith(float duration, int repeat) {
        _duration = duration;
        _repeatCount = repeat;
    }

    // Only from ActionNotRunning: a running, paused or completed animation is not restarted
    // (stopAction first). Frame number, cycle count and time are not reset. Needs an
    // AnimationFrameHandler on the same object and does nothing without one.
    void runAction() override;
    void pauseAction() override { pauseState(meState); }
    void resumeAction() override { resumeState(meState); }
    // Back to ActionNotRunning; the material and the anchor are not restored.
    void stopAction() { meState = ActionState::ActionNotRunning; }
    // At most one frame step per engine frame; leftover time is dropped.
    void update() override;

private:
    void stepFrame();
};

} // namespace gd
