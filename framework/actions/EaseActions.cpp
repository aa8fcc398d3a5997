// Easing actions: set-up, stepping and the curves of the linear, cubic, exponential and elastic
// eases. Arithmetic is 32-bit float; powers and sines are computed in double and rounded to
// float, so the values at the tested t are those of the 32-bit formulas.
#include "framework/actions/EaseActions.h"

#include <cmath>

#include "engine/core/FieldCodec.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace gd {

namespace {
constexpr float kTwoPi = 6.2831855f;

float pow32(float base, float exponent) {
    return static_cast<float>(std::pow(static_cast<double>(base), static_cast<double>(exponent)));
}
float sin32(float x) { return static_cast<float>(std::sin(static_cast<double>(x))); }

// Steps 1-5 of every ease's set-up: take the inner action and its duration.
template <class Ease>
void adoptInner(Ease* ease, CAction* pAction) {
    // Assigned before the null test, so handing over null also drops an earlier inner action, and
    // runAction then returns at once.
    ease->mTargetAction = pAction;
    if (!pAction) return;
    pAction->internalAnimationCallBack = [self = engine::Ref<Ease>(ease)](CAction* a) {
        if (Ease* e = self.get()) e->OnInternalCallBack(a);
    };
    pAction->_SelfUpdate = false;
    ease->_duration = pAction->_duration;
    // A rate per second: a 0.5 s action gives 2, so ten frames of 0.05 s add up to 1.
    ease->mfRate = 1.0f / ease->_duration;
}

// Looks the inner action up again at each push: once it is destroyed the value is dropped, while
// the ease still runs to its end and reports it.
void push(const engine::Ref<CAction>& inner, float completion) {
    if (CAction* a = inner.get()) a->setCompletion(completion);
}
} // namespace

void CEaseAction::describe(engine::Describe<CEaseAction>& d) { d.inherit<CAction>(); }

// ---------------------------------------------------------------- CEaseNone

void CEaseNone::describe(engine::Describe<CEaseNone>& d) { d.inherit<CAction>(); }

void CEaseNone::actionWithAction(CAction* pAction) { adoptInner(this, pAction); }

void CEaseNone::runAction() {
    CAction* inner = mTargetAction.get();
    if (!inner) return;
    mfCompletion = 0;
    mfInnerActionCompletion = 0;
    meState = ActionState::ActionRun;
    inner->runAction();
}

void CEaseNone::pauseAction() { pauseState(meState); }
void CEaseNone::resumeAction() { resumeState(meState); }

void CEaseNone::update() {
    if (meState != ActionState::ActionRun) return;
    mfCompletion += timeStep(engine::Time::deltaTime(), mfRate);
    mfInnerActionCompletion = mfCompletion;
    push(mTargetAction, mfInnerActionCompletion);
    if (mfCompletion >= 1.0f) {
        mfInnerActionCompletion = 1.0f;
        // The sum rarely hits 1 exactly: 0.98 plus a step of 0.04 has just pushed 1.02, so this
        // second push lands the target on its end value.
        push(mTargetAction, 1.0f);
        // Set before the hook is raised, because the hook may run this ease again at once, as
        // CRepeat does; assigned afterwards, it would overwrite the new ActionRun and stop the
        // repeat.
        meState = ActionState::ActionComplete;
        raiseInternalCallBack();
    }
}

// ---------------------------------------------------------------- shaped eases

void CShapedEase::describe(engine::Describe<CShapedEase>& d) { d.inherit<CEaseAction>(); }

void CShapedEase::actionWithAction(CAction* pAction, EaseType pEaseType) {
    adoptInner(this, pAction);
    // Without an inner action there is no new rate, so the shape and the values onSetUp derives
    // stay as they were.
    if (!pAction) return;
    meEasetype = pEaseType;
    // Must follow adoptInner: the cubic ease derives mfReverseRate from the mfRate set there.
    onSetUp();
}

void CShapedEase::runAction() {
    CAction* inner = mTargetAction.get();
    if (!inner) return;
    mfTime = 0;
    mfCompletion = 0;
    mfInnerActionCompletion = 0;
    meState = ActionState::ActionRun;
    inner->runAction();
}

void CShapedEase::pauseAction() { pauseState(meState); }
void CShapedEase::resumeAction() { resumeState(meState); }

void CShapedEase::update() {
    if (meState != ActionState::ActionRun) return;
    float dt = engine::Time::deltaTime();
    mfTime += dt;
    // Not clamped: 0.51 s into a 0.5 s action t is 1.02, so a curve can be evaluated slightly past
    // its end in the completing frame. The ratio only feeds the curve; mfCompletion decides when
    // the ease ends.
    mfTimeRatio = mfTime / _duration;
    mfCompletion += timeStep(dt, mfRate);
    // A shape outside the three known ones computes nothing: the last value is pushed again.
    auto shape = static_cast<std::int32_t>(meEasetype);
    if (shape >= 0 && shape <= 2) mfInnerActionCompletion = ease(meEasetype, mfTimeRatio);
    push(mTargetAction, mfInnerActionCompletion);
    if (mfCompletion >= 1.0f) {
        onComplete();
        mfInnerActionCompletion = 1.0f;
        push(mTargetAction, 1.0f);
        meState = ActionState::ActionComplete;
        raiseInternalCallBack();
    }
}

// ---------------------------------------------------------------- curves

void CEaseCubic::describe(engine::Describe<CEaseCubic>& d) { d.inherit<CShapedEase>(); }

float CEaseCubic::ease(EaseType type, float t) const {
    const float r = mfRate;
    switch (type) {
    case EaseType::EaseIn: return pow32(t, r);
    case EaseType::EaseOut: return pow32(t, mfReverseRate);
    case EaseType::EaseInOut:
        if (t <= 0.5f) return 0.5f * pow32(2.0f * t, r);
        return 1.0f - 0.5f * pow32(2.0f - 2.0f * t, r);
    }
    return mfInnerActionCompletion;
}

void CEaseExponential::describe(engine::Describe<CEaseExponential>& d) { d.inherit<CShapedEase>(); }

float CEaseExponential::ease(EaseType type, float t) const {
    switch (type) {
    // The test for 0 gives an exact start, where the formula would yield about -0.00002. At t = 1
    // the formula gives 0.999, and the final push in update closes that gap.
    case EaseType::EaseIn: return t == 0.0f ? 0.0f : pow32(2.0f, 10.0f * (t - 1.0f)) - 0.001f;
    case EaseType::EaseOut: return t == 1.0f ? 1.0f : 1.0f - pow32(2.0f, -10.0f * t);
    case EaseType::EaseInOut: {
        float u = 2.0f * t;
        // Both halves give 0.5 at u = 1, so the curve has no jump in the middle.
        if (u <= 1.0f) return 0.5f * pow32(2.0f, 10.0f * (u - 1.0f));
        return 0.5f * (2.0f - pow32(2.0f, -10.0f * (u - 1.0f)));
    }
    }
    return mfInnerActionCompletion;
}

void CEaseExponential::onComplete() { engine::Log::debug("ActionComplete"); }

void CEaseElastic::describe(engine::Describe<CEaseElastic>& d) {
    d.inherit<CShapedEase>().field("_Period", &CEaseElastic::_Period);
}

float CEaseElastic::ease(EaseType type, float t) const {
    // Exact ends: at t = 0 the EaseIn formula, for one, leaves a small remainder instead of 0.
    if (t == 0.0f || t == 1.0f) return t;
    const float p = _Period;
    switch (type) {
    case EaseType::EaseIn: return pow32(2.0f, 10.0f * (t - 1.0f)) * sin32((t - 1.0f - p / 4.0f) * (-kTwoPi) / p);
    // The shift by a quarter period makes the sine -1 at t = 0, so the curve starts at 0. With p =
    // 0.3, t = 0.15 gives about 1.35, an overshoot.
    case EaseType::EaseOut: return pow32(2.0f, -10.0f * t) * sin32((t - p / 4.0f) * kTwoPi / p) + 1.0f;
    case EaseType::EaseInOut: {
        // Maps t from 0..1 to -1..1; at a = 0 the sine is -1 and both branches give 0.5.
        float a = 2.0f * t - 1.0f;
        float s = sin32((a - p / 4.0f) * kTwoPi / p);
        if (a < 0.0f) return -0.5f * pow32(2.0f, 10.0f * a) * s;
        return 0.5f * pow32(2.0f, -10.0f * a) * s + 1.0f;
    }
    }
    return mfInnerActionCompletion;
}

} // namespace gd
