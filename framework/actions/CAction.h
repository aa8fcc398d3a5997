// CAction: the base of every timed action (tween). An action is a component; a set-up call
// gives it a target, runAction starts it, its per-frame step advances it, and it reports the
// end through its single completion hook. Main thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"

namespace gd {

enum class ActionState : std::int32_t {
    ActionNotRunning = 0, // constructed or set up, not started
    ActionRun = 1,        // the per-frame step advances it
    ActionPause = 2,      // the per-frame step does nothing
    ActionComplete = 3,   // end value applied, hook called
};

class CAction : public engine::Component {
public:
    // The completion hook: called with the action that finished, after its state has become
    // ActionComplete, synchronously inside the step that completed it. One per action;
    // composites and eases overwrite it when the action is handed to them.
    using internalCallBack = std::function<void(CAction* pAction)>;

    static void describe(engine::Describe<CAction>& d);

    internalCallBack internalAnimationCallBack;
    bool _SelfUpdate = true; // whether the action's own per-frame step advances it
    float _duration = 1;     // seconds

    // Start (or restart) the action.
    virtual void runAction() {}
    virtual void pauseAction() {}
    virtual void resumeAction() {}
    // Apply the effect at completion 0 (start value) .. 1 (end value), leaving the run state.
    virtual void setCompletion(float completion) { (void)completion; }

protected:
    // Calls internalAnimationCallBack with this action, if one is installed. The hook is copied
    // first, so a hook that replaces itself (handing the action to another composite) is safe.
    void raiseInternalCallBack();
    // Completion accumulated over one frame of frame time: frameTime × rate. A frame of zero
    // time adds nothing, so an infinite rate (zero duration) waits for the first frame with
    // time instead of turning the accumulator into NaN.
    static float timeStep(float frameTime, float rate) { return frameTime > 0.0f ? frameTime * rate : 0.0f; }
    // Pause and resume of a run state: only ActionRun pauses and only ActionPause resumes.
    static void pauseState(ActionState& state) {
        if (state == ActionState::ActionRun) state = ActionState::ActionPause;
    }
    static void resumeState(ActionState& state) {
        if (state == ActionState::ActionPause) state = ActionState::ActionRun;
    }
};

} // namespace gd
