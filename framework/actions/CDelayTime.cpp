// CDelayTime: accumulates frame time × rate and completes at 1.
#include "framework/actions/CDelayTime.h"

#include "engine/core/Time.h"

namespace gd {

void CDelayTime::describe(engine::Describe<CDelayTime>& d) { d.inherit<CAction>(); }

void CDelayTime::runAction() {
    mfCompletion = 0;
    meState = ActionState::ActionRun;
    // A duration of 2 gives a rate of 0.5, so frames of 0.5 s add 0.25 each and the fourth
    // completes the delay.
    mfRate = 1.0f / _duration;
}

void CDelayTime::pauseAction() { pauseState(meState); }

void CDelayTime::resumeAction() { resumeState(meState); }

void CDelayTime::update() {
    if (meState != ActionState::ActionRun) return;
    mfCompletion += timeStep(engine::Time::deltaTime(), mfRate);
    if (mfCompletion >= 1.0f) {
        // Set before the hook: a CRepeat may run this delay again inside the call, and its
        // ActionRun must survive.
        meState = ActionState::ActionComplete;
        raiseInternalCallBack();
    }
}

} // namespace gd
