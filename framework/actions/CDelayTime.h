// CDelayTime: an action that only lets time pass; it completes once its duration of frame time
// has accumulated. Used to hold a sequence for a while.
#pragma once

#include "framework/actions/CAction.h"

namespace gd {

class CDelayTime : public CAction {
public:
    static void describe(engine::Describe<CDelayTime>& d);

    float mfCompletion = 0; // accumulated frame time × rate; complete at 1
    float mfRate = 0;       // 1 / _duration, set by runAction
    ActionState meState = ActionState::ActionNotRunning;

    void actionWithDuration(float duration) { _duration = duration; }

    void runAction() override;
    void pauseAction() override;
    void resumeAction() override;
    // _SelfUpdate is not consulted: a delay always advances while running.
    void update() override;
};

} // namespace gd
