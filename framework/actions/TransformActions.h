// Actions that interpolate a target object's placement along a straight line in value space:
// CMoveTo (world x, y), CRotateTo / CRotateFromTo (world Euler angles, degrees, no wrapping)
// and CScaleTo (local x, y scale). Each stores its start, the unit direction to the
// destination and the distance, and applies start + direction × (distance × completion).
// They advance by frame time × rate; their start hook sets _SelfUpdate back to true.
//
// All four are one template, CTransformTo<Property>, over the placement property they drive.
// A property holds the action's start and destination under their layout names and says how
// the value is read from and written to the target's placement, and how the action ends:
//   - a move or a rotation writes its destination exactly at completion 1 or more;
//   - a scale clamps its accumulator at 1 and ends on the value at completion 1 (start +
//     direction × distance), and its setCompletion leaves the accumulator alone.
#pragma once

#include "engine/core/FieldCodec.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "framework/actions/CAction.h"

namespace gd {

// ---------------------------------------------------------------- the driven properties

// World x and y; z is kept.
struct WorldPositionXY {
    using Value = engine::Vector2;
    static constexpr bool kLandsOnDestination = true;
    static constexpr bool kReadsStart = true;
    static constexpr float kMinDirectionDistance = 0; // a zero distance has no direction

    Value _StartPos;       // world x, y read at runAction
    Value _DestinationPos; // world x, y to reach

    Value& startValue() { return _StartPos; }
    Value& destinationValue() { return _DestinationPos; }
    void begin(const engine::Transform&) {}
    static Value read(const engine::Transform& t) { return {t.position().x, t.position().y}; }
    // A target destroyed while the action runs is no longer written; the action still ends.
    void write(engine::Transform* t, Value v) {
        if (t) t->setPosition({v.x, v.y, t->position().z});
    }
    template <class T>
    static void describeFields(engine::Describe<T>& d) {
        d.field("_StartPos", &WorldPositionXY::_StartPos).field("_DestinationPos", &WorldPositionXY::_DestinationPos);
    }
};

// World Euler angles in degrees, component by component without wrapping: 350 to 10 turns by
// -340. Below 0.00001 degrees of difference a rotation has no direction and does not turn.
struct WorldAngles {
    using Value = engine::Vector3;
    static constexpr bool kLandsOnDestination = true;
    static constexpr bool kReadsStart = true;
    static constexpr float kMinDirectionDistance = 0.00001f;

    Value _StartRot;       // degrees
    Value _DestinationRot; // degrees
    Value mvRot3d;         // angles last applied

    Value& startValue() { return _StartRot; }
    Value& destinationValue() { return _DestinationRot; }
    void begin(const engine::Transform&) {}
    static Value read(const engine::Transform& t) { return t.eulerAngles(); }
    void write(engine::Transform* t, Value v) {
        mvRot3d = v;
        if (t) t->setEulerAngles(v);
    }
    template <class T>
    static void describeFields(engine::Describe<T>& d) {
        d.field("_StartRot", &WorldAngles::_StartRot).field("_DestinationRot", &WorldAngles::_DestinationRot);
    }
};

// The same angles from a start given at set-up: the target's present rotation is not read, and
// the target is not turned to the start until a value is applied.
struct GivenStartAngles : WorldAngles {
    static constexpr bool kReadsStart = false;
};

// Local x and y scale; z stays what it was at runAction, whatever changes it since.
struct LocalScaleXY {
    using Value = engine::Vector2;
    static constexpr bool kLandsOnDestination = false;
    static constexpr bool kReadsStart = true;
    static constexpr float kMinDirectionDistance = 0;

    Value _StartScale;       // local x, y read at runAction
    Value _DestinationScale; // local x, y to reach
    engine::Vector3 mvScale; // scale last applied; z is the target's z scale at runAction

    Value& startValue() { return _StartScale; }
    Value& destinationValue() { return _DestinationScale; }
    void begin(const engine::Transform& t) { mvScale = t.localScale(); }
    static Value read(const engine::Transform& t) { return {t.localScale().x, t.localScale().y}; }
    void write(engine::Transform* t, Value v) {
        mvScale.x = v.x;
        mvScale.y = v.y;
        if (t) t->setLocalScale(mvScale);
    }
    template <class T>
    static void describeFields(engine::Describe<T>& d) {
        d.field("_StartScale", &LocalScaleXY::_StartScale).field("_DestinationScale", &LocalScaleXY::_DestinationScale);
    }
};

// ---------------------------------------------------------------- the action

template <class Property>
class CTransformTo : public CAction, public Property {
public:
    using Value = typename Property::Value;

    // Registered fields: those of CAction, then _TargetGameObject, the start and the destination.
    static void describe(engine::Describe<CTransformTo>& d) {
        d.template inherit<CAction>().field("_TargetGameObject", &CTransformTo::_TargetGameObject);
        Property::describeFields(d);
    }

    engine::Ref<engine::GameObject> _TargetGameObject;
    Value mvNormalized;                               // unit direction from start to destination
    engine::Ref<engine::Transform> mGameObjTransform; // fetched at runAction; all writes go here
    float mfDistanceMagnitude = 0;
    float mfMagnitudeDisplacement = 0; // completion accumulator (0 = start, 1 = destination)
    float mfRate = 0;
    ActionState meState = ActionState::ActionNotRunning;

    // Set-up: only stores; nothing moves until runAction.
    void actionWith(engine::GameObject* pTargetObject, Value pEnd, float pDuration) requires(Property::kReadsStart) {
        _TargetGameObject = pTargetObject;
        this->destinationValue() = pEnd;
        _duration = pDuration;
    }
    void actionWith(engine::GameObject* pTargetObject, Value pStart, Value pEnd,
                    float pDuration) requires(!Property::kReadsStart) {
        _TargetGameObject = pTargetObject;
        this->startValue() = pStart;
        this->destinationValue() = pEnd;
        _duration = pDuration;
    }

    // Does nothing while the target is missing (the action keeps its state). Running again
    // restarts from the present value for the full duration.
    void runAction() override {
        engine::GameObject* target = _TargetGameObject.get();
        if (!target) return;
        mGameObjTransform = &target->transform();
        if constexpr (Property::kReadsStart) this->startValue() = Property::read(*mGameObjTransform);
        meState = ActionState::ActionRun;
        mfRate = 1.0f / _duration;
        mfMagnitudeDisplacement = 0;
        const Value d = this->destinationValue() - this->startValue();
        mfDistanceMagnitude = d.magnitude();
        // Without a distance there is no direction; every use requires a distance above 0.
        mvNormalized = mfDistanceMagnitude > Property::kMinDirectionDistance ? d / mfDistanceMagnitude : Value{};
        this->begin(*mGameObjTransform);
    }
    void pauseAction() override { pauseState(meState); }
    void resumeAction() override { resumeState(meState); }
    void setCompletion(float completion) override {
        if constexpr (Property::kLandsOnDestination) mfMagnitudeDisplacement = completion;
        if (mfDistanceMagnitude > 0) write(valueAt(completion));
    }
    void start() override { _SelfUpdate = true; }
    void update() override {
        if (!_SelfUpdate || meState != ActionState::ActionRun) return;
        mfMagnitudeDisplacement += timeStep(engine::Time::deltaTime(), mfRate);
        performAction();
    }

private:
    Value valueAt(float completion) { return this->startValue() + mvNormalized * (mfDistanceMagnitude * completion); }
    void write(Value v) { Property::write(mGameObjTransform.get(), v); }

    void performAction() {
        if constexpr (Property::kLandsOnDestination) {
            // Beyond 1 this overshoots for the rest of the step only.
            if (mfDistanceMagnitude > 0) write(valueAt(mfMagnitudeDisplacement));
            if (mfMagnitudeDisplacement >= 1.0f) {
                write(this->destinationValue());
                complete();
            }
        } else if (mfMagnitudeDisplacement >= 0 && mfMagnitudeDisplacement < 1.0f) {
            setCompletion(mfMagnitudeDisplacement);
        } else if (mfMagnitudeDisplacement >= 1.0f) {
            mfMagnitudeDisplacement = 1.0f;
            setCompletion(1.0f);
            complete();
        }
    }
    void complete() {
        meState = ActionState::ActionComplete;
        raiseInternalCallBack();
    }
};

// The given names of the four actions, registered under them in registerActionTypes().
using CMoveTo = CTransformTo<WorldPositionXY>;
using CRotateTo = CTransformTo<WorldAngles>;
using CRotateFromTo = CTransformTo<GivenStartAngles>;
using CScaleTo = CTransformTo<LocalScaleXY>;

// Compiled once, in TransformActions.cpp.
extern template class CTransformTo<WorldPositionXY>;
extern template class CTransformTo<WorldAngles>;
extern template class CTransformTo<GivenStartAngles>;
extern template class CTransformTo<LocalScaleXY>;

} // namespace gd
