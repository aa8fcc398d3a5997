// Easing actions: an ease wraps one inner action and drives it through a curve. Each frame it
// computes the inner action's completion from the elapsed frame time and pushes it in with the
// inner action's setCompletion; it reports its own end when the inner action's duration has
// passed, leaving the inner action at completion 1. The inner action must be set up (target
// and duration) before it is handed to the ease. Curves may leave 0..1 (elastic, exponential):
// the inner action applies such values unclamped, so the target overshoots and swings back.
#pragma once

#include <cstdint>

#include "framework/actions/CAction.h"

namespace gd {

enum class EaseType : std::int32_t {
    EaseIn = 0,    // slow start
    EaseOut = 1,   // slow end
    EaseInOut = 2, // slow start and end
};

// The animation kind a menu item chooses; any value other than 0, 2, 3 and 4 means EaseNormal.
enum class EaseActionType : std::int32_t {
    EaseNone = 0,        // no animation: the end state at once
    EaseNormal = 1,      // linear (CEaseNone)
    EaseCubic = 2,       // CEaseCubic
    EaseExponential = 3, // CEaseExponential
    EaseElastic = 4,     // CEaseElastic
};

// Carries the curve shape of the shaped eases; does nothing itself.
class CEaseAction : public CAction {
public:
    static void describe(engine::Describe<CEaseAction>& d);
    EaseType meEasetype = EaseType::EaseIn;
};

// The linear ease: the completion pushed into the inner action is the ease's own linear
// completion.
class CEaseNone : public CAction {
public:
    static void describe(engine::Describe<CEaseNone>& d);

    engine::Ref<CAction> mTargetAction; // referred to, not owned
    ActionState meState = ActionState::ActionNotRunning;
    float mfCompletion = 0;            // sum of frame time × rate; the ease ends at 1
    float mfInnerActionCompletion = 0; // value last pushed into the inner action
    float mfRate = 0;                  // 1 / inner duration at set-up

    // Takes over the inner action's hook (its own end is then ignored), stops its own stepping
    // (_SelfUpdate false; the start hook of an action created in the same frame turns it back
    // on, and it then also advances itself) and copies its duration. A null action leaves the
    // ease without one.
    void actionWithAction(CAction* pAction);

    // Does nothing without an inner action. Runs the inner action, which captures its start.
    void runAction() override;
    // Change only the ease's own state; the inner action is not told.
    void pauseAction() override;
    void resumeAction() override;
    void update() override;

    // Installed as the inner action's hook; the inner action's end means nothing to the ease.
    void OnInternalCallBack(CAction* action) { (void)action; }
};

// Shared set-up and per-frame step of the three shaped eases (cubic, exponential, elastic).
class CShapedEase : public CEaseAction {
public:
    static void describe(engine::Describe<CShapedEase>& d);

    engine::Ref<CAction> mTargetAction;
    ActionState meState = ActionState::ActionNotRunning;
    float mfCompletion = 0;
    float mfInnerActionCompletion = 0;
    float mfRate = 0;
    float mfTime = 0;      // seconds since runAction
    float mfTimeRatio = 0; // mfTime / _duration: the curve's input t

    void actionWithAction(CAction* pAction, EaseType pEaseType);

    void runAction() override;
    void pauseAction() override;
    void resumeAction() override;
    void update() override;

    void OnInternalCallBack(CAction* action) { (void)action; }

protected:
    // Extra set-up of one curve, after the common steps.
    virtual void onSetUp() {}
    // The eased value at t for the shape `type` (a valid EaseType).
    virtual float ease(EaseType type, float t) const = 0;
    // Called in the completing frame before the end value is pushed.
    virtual void onComplete() {}
};

// A power curve whose exponent is the rate (1 / inner duration in seconds), not 3: with a
// duration of 1 s every shape is linear, with 0.5 s the exponent is 2.
class CEaseCubic : public CShapedEase {
public:
    static void describe(engine::Describe<CEaseCubic>& d);
    float mfReverseRate = 0; // 1 / mfRate: the duration itself

protected:
    void onSetUp() override { mfReverseRate = 1.0f / mfRate; }
    float ease(EaseType type, float t) const override;
};

class CEaseExponential : public CShapedEase {
public:
    static void describe(engine::Describe<CEaseExponential>& d);

protected:
    float ease(EaseType type, float t) const override;
    // Writes "ActionComplete" to the debug log once per completion.
    void onComplete() override;
};

class CEaseElastic : public CShapedEase {
public:
    static void describe(engine::Describe<CEaseElastic>& d);
    float _Period = 0.3f; // of the oscillation; set to 0.3 by actionWithAction, whatever it held

protected:
    void onSetUp() override { _Period = 0.3f; }
    float ease(EaseType type, float t) const override;
};

} // namespace gd
