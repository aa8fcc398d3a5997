// Move, rotate and scale actions: linear interpolation of a target's placement.
#include "framework/actions/TransformActions.h"

#include "engine/core/Time.h"

namespace gd {

using engine::Vector2;
using engine::Vector3;

namespace {
// Below this angle difference (degrees) a rotation has no direction and does not turn.
constexpr float kMinAngleDistance = 0.00001f;
} // namespace

// ---------------------------------------------------------------- CMoveTo

void CMoveTo::describe(engine::Describe<CMoveTo>& d) {
    d.inherit<CAction>()
        .field("_TargetGameObject", &CMoveTo::_TargetGameObject)
        .field("_StartPos", &CMoveTo::_StartPos)
        .field("_DestinationPos", &CMoveTo::_DestinationPos);
}

void CMoveTo::actionWith(engine::GameObject* pTargetObject, Vector2 pEndPos, float pDuration) {
    _TargetGameObject = pTargetObject;
    _DestinationPos = pEndPos;
    _duration = pDuration;
}

void CMoveTo::runAction() {
    engine::GameObject* target = _TargetGameObject.get();
    if (!target) return;
    mGameObjTransform = &target->transform();
    Vector3 p = mGameObjTransform->position();
    _StartPos = {p.x, p.y};
    meState = ActionState::ActionRun;
    mfRate = 1.0f / _duration;
    mfMagnitudeDisplacement = 0;
    Vector2 d = _DestinationPos - _StartPos;
    mfDistanceMagnitude = d.magnitude();
    // A zero distance leaves the direction undefined; every use requires a distance above 0.
    mvNormalized = d / mfDistanceMagnitude;
}

void CMoveTo::pauseAction() { pauseState(meState); }
void CMoveTo::resumeAction() { resumeState(meState); }

void CMoveTo::place(Vector2 xy) {
    // A target destroyed while the action runs is no longer written; the action still ends.
    engine::Transform* t = mGameObjTransform.get();
    if (!t) return;
    t->setPosition({xy.x, xy.y, t->position().z});
}

void CMoveTo::setCompletion(float completion) {
    mfMagnitudeDisplacement = completion;
    if (mfDistanceMagnitude > 0) place(_StartPos + mvNormalized * (mfDistanceMagnitude * completion));
}

void CMoveTo::update() {
    if (!_SelfUpdate || meState != ActionState::ActionRun) return;
    mfMagnitudeDisplacement += timeStep(engine::Time::deltaTime(), mfRate);
    performAction();
}

void CMoveTo::performAction() {
    if (mfDistanceMagnitude > 0) place(_StartPos + mvNormalized * (mfDistanceMagnitude * mfMagnitudeDisplacement));
    if (mfMagnitudeDisplacement >= 1.0f) {
        place(_DestinationPos);
        meState = ActionState::ActionComplete;
        raiseInternalCallBack();
    }
}

// ---------------------------------------------------------------- rotations

void CRotateAction::describe(engine::Describe<CRotateAction>& d) {
    d.inherit<CAction>()
        .field("_TargetGameObject", &CRotateAction::_TargetGameObject)
        .field("_StartRot", &CRotateAction::_StartRot)
        .field("_DestinationRot", &CRotateAction::_DestinationRot);
}

void CRotateTo::describe(engine::Describe<CRotateTo>& d) { d.inherit<CRotateAction>(); }
void CRotateFromTo::describe(engine::Describe<CRotateFromTo>& d) { d.inherit<CRotateAction>(); }

void CRotateTo::actionWith(engine::GameObject* pTargetObject, Vector3 pEndRot, float pDuration) {
    _TargetGameObject = pTargetObject;
    _DestinationRot = pEndRot;
    _duration = pDuration;
}

void CRotateFromTo::actionWith(engine::GameObject* pTargetObject, Vector3 pStartRot, Vector3 pEndRot, float pDuration) {
    _TargetGameObject = pTargetObject;
    _StartRot = pStartRot;
    _DestinationRot = pEndRot;
    _duration = pDuration;
}

void CRotateAction::begin(bool readStartFromTarget) {
    engine::GameObject* target = _TargetGameObject.get();
    if (!target) return;
    mGameObjTransform = &target->transform();
    if (readStartFromTarget) _StartRot = mGameObjTransform->eulerAngles();
    meState = ActionState::ActionRun;
    mfRate = 1.0f / _duration;
    mfMagnitudeDisplacement = 0;
    // Component by component, no wrapping: 350 to 10 turns by -340.
    Vector3 d = _DestinationRot - _StartRot;
    mfDistanceMagnitude = d.magnitude();
    mvNormalized = mfDistanceMagnitude > kMinAngleDistance ? d / mfDistanceMagnitude : Vector3{};
}

void CRotateAction::pauseAction() { pauseState(meState); }
void CRotateAction::resumeAction() { resumeState(meState); }

void CRotateAction::applyAngles(Vector3 angles) {
    if (engine::Transform* t = mGameObjTransform.get()) t->setEulerAngles(angles);
}

void CRotateAction::setCompletion(float completion) {
    mfMagnitudeDisplacement = completion;
    if (mfDistanceMagnitude > 0) {
        mvRot3d = _StartRot + mvNormalized * (mfDistanceMagnitude * completion);
        applyAngles(mvRot3d);
    }
}

void CRotateAction::update() {
    if (!_SelfUpdate || meState != ActionState::ActionRun) return;
    mfMagnitudeDisplacement += timeStep(engine::Time::deltaTime(), mfRate);
    performAction();
}

void CRotateAction::performAction() {
    if (mfDistanceMagnitude > 0) {
        mvRot3d = _StartRot + mvNormalized * (mfDistanceMagnitude * mfMagnitudeDisplacement);
        applyAngles(mvRot3d);
    }
    if (mfMagnitudeDisplacement >= 1.0f) {
        mvRot3d = _DestinationRot;
        applyAngles(_DestinationRot);
        meState = ActionState::ActionComplete;
        raiseInternalCallBack();
    }
}

// ---------------------------------------------------------------- CScaleTo

void CScaleTo::describe(engine::Describe<CScaleTo>& d) {
    d.inherit<CAction>()
        .field("_TargetGameObject", &CScaleTo::_TargetGameObject)
        .field("_StartScale", &CScaleTo::_StartScale)
        .field("_DestinationScale", &CScaleTo::_DestinationScale);
}

void CScaleTo::actionWith(engine::GameObject* pTargetObject, Vector2 pEndScale, float pDuration) {
    _TargetGameObject = pTargetObject;
    _DestinationScale = pEndScale;
    _duration = pDuration;
}

void CScaleTo::runAction() {
    engine::GameObject* target = _TargetGameObject.get();
    if (!target) return;
    mGameObjTransform = &target->transform();
    Vector3 s = mGameObjTransform->localScale();
    _StartScale = {s.x, s.y};
    meState = ActionState::ActionRun;
    mfRate = 1.0f / _duration;
    mfMagnitudeDisplacement = 0;
    Vector2 d = _DestinationScale - _StartScale;
    mfDistanceMagnitude = d.magnitude();
    mvNormalized = d / mfDistanceMagnitude; // as for CMoveTo: unused when the distance is 0
    mvScale = s;
}

void CScaleTo::pauseAction() { pauseState(meState); }
void CScaleTo::resumeAction() { resumeState(meState); }

void CScaleTo::setCompletion(float completion) {
    if (mfDistanceMagnitude == 0) return;
    Vector2 xy = _StartScale + mvNormalized * (mfDistanceMagnitude * completion);
    mvScale.x = xy.x;
    mvScale.y = xy.y;
    // z stays what it was at runAction, whatever changed it since.
    if (engine::Transform* t = mGameObjTransform.get()) t->setLocalScale(mvScale);
}

void CScaleTo::update() {
    if (!_SelfUpdate || meState != ActionState::ActionRun) return;
    mfMagnitudeDisplacement += timeStep(engine::Time::deltaTime(), mfRate);
    performAction();
}

void CScaleTo::performAction() {
    if (mfMagnitudeDisplacement >= 0 && mfMagnitudeDisplacement < 1.0f) {
        setCompletion(mfMagnitudeDisplacement);
    } else if (mfMagnitudeDisplacement >= 1.0f) {
        mfMagnitudeDisplacement = 1.0f;
        setCompletion(1.0f);
        meState = ActionState::ActionComplete;
        raiseInternalCallBack();
    }
}

} // namespace gd
