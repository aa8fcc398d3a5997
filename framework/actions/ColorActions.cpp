// Colour actions: the shared fade and the sprite and material targets.
#include "framework/actions/ColorActions.h"

#include "engine/core/FieldCodec.h"

#include <cmath>

namespace gd {

using engine::Color;
using engine::Vector4;

namespace {
// Below this colour distance the fade has no direction and writes its start colour.
constexpr float kMinColorDistance = 0.00001f;

Vector4 toVector(Color c) { return {c.r, c.g, c.b, c.a}; }
Color toColor(Vector4 v) { return {v.x, v.y, v.z, v.w}; }
Vector4 sub(Vector4 a, Vector4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
Vector4 add(Vector4 a, Vector4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
Vector4 mul(Vector4 a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
Vector4 div(Vector4 a, float s) { return {a.x / s, a.y / s, a.z / s, a.w / s}; }
float length(Vector4 a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z + a.w * a.w); }
} // namespace

void CColorAction::describe(engine::Describe<CColorAction>& d) {
    d.inherit<CAction>()
        .field("_StartColor", &CColorAction::_StartColor)
        .field("_DestinationColor", &CColorAction::_DestinationColor);
}

// Only stores the goal; the start colour, rate and direction are worked out by runAction, so a new
// goal needs another run.
void CColorAction::setUp(Color pEndColor, float pDuration) {
    _DestinationColor = toVector(pEndColor);
    _duration = pDuration;
}

void CColorAction::runAction() {
    if (!hasTarget()) return;
    // Read on each run, so a restarted fade continues from the colour the target has now, not from
    // its first start colour.
    _StartColor = toVector(readColor());
    meState = ActionState::ActionRun;
    Vector4 d = sub(_DestinationColor, _StartColor);
    mfDistanceMagnitude = length(d);
    // A duration of 2 gives rate 0.5, thus 0.01 completion per frame. A zero duration gives an
    // infinite rate, and the first step completes the fade.
    mfRate = 1.0f / _duration;
    mvNormalized = mfDistanceMagnitude > kMinColorDistance ? div(d, mfDistanceMagnitude) : Vector4{};
    mfMagnitudeDisplacement = 0;
    mvColor4d = _StartColor;
}

void CColorAction::pauseAction() { pauseState(meState); }
void CColorAction::resumeAction() { resumeState(meState); }

void CColorAction::setCompletion(float completion) {
    // Overwrites the accumulator, so a call from outside during a run also moves the point from
    // which update continues.
    mfMagnitudeDisplacement = completion;
    // Start plus direction times the distance covered. Fading alpha from 1 to 0.5 gives distance
    // 0.5 and direction -1 in w, so completion 0.5 yields alpha 0.75.
    mvColor4d = add(_StartColor, mul(mvNormalized, mfDistanceMagnitude * completion));
    mColor = toColor(mvColor4d);
    // If the target disappears during the fade, the count goes on without writing, and the hook is
    // still called at the end.
    if (hasTarget()) writeColor(mColor);
}

void CColorAction::update() {
    if (!_SelfUpdate || meState != ActionState::ActionRun) return;
    // A fixed step per frame, whatever the frame time.
    mfMagnitudeDisplacement += kFrameStep * mfRate;
    if (mfMagnitudeDisplacement > 0 && mfMagnitudeDisplacement < 1.0f) {
        setCompletion(mfMagnitudeDisplacement);
    } else if (mfMagnitudeDisplacement >= 1.0f) {
        // Passes exactly 1 because the accumulator may have stepped past it, which would overshoot
        // the destination colour.
        setCompletion(1.0f);
        // Set before the hook, so a hook that runs this action again is not undone by a later
        // state change.
        meState = ActionState::ActionComplete;
        raiseInternalCallBack();
    }
}

void CChangeColor::describe(engine::Describe<CChangeColor>& d) {
    d.inherit<CColorAction>().field("_TargetGameObjectSprite", &CChangeColor::_TargetGameObjectSprite);
}

void CChangeColor::actionWith(engine::Sprite* pTargetObjectSprite, Color pEndColor, float pDuration) {
    _TargetGameObjectSprite = pTargetObjectSprite;
    setUp(pEndColor, pDuration);
}

void CChangeColorMat::describe(engine::Describe<CChangeColorMat>& d) {
    d.inherit<CColorAction>().field("_TargetMaterial", &CChangeColorMat::_TargetMaterial);
}

void CChangeColorMat::actionWith(std::shared_ptr<engine::Material> pMaterial, Color pEndColor, float pDuration) {
    // Shares ownership, so the material stays alive while this action refers to it.
    _TargetMaterial = std::move(pMaterial);
    setUp(pEndColor, pDuration);
}

} // namespace gd
