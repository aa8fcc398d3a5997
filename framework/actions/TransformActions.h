// Actions that interpolate a target object's placement along a straight line in value space:
// CMoveTo (world x, y), CRotateTo / CRotateFromTo (world Euler angles, degrees, no wrapping)
// and CScaleTo (local x, y scale). Each stores its start, the unit direction to the
// destination and the distance, and applies start + direction × (distance × completion).
// They advance by frame time × rate; their start hook sets _SelfUpdate back to true.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "framework/actions/CAction.h"

namespace gd {

class CMoveTo : public CAction {
public:
    static void describe(engine::Describe<CMoveTo>& d);

    engine::Ref<engine::GameObject> _TargetGameObject;
    engine::Vector2 _StartPos;       // world x, y read at runAction
    engine::Vector2 _DestinationPos; // world x, y to reach
    engine::Vector2 mvNormalized;
    engine::Ref<engine::Transform> mGameObjTransform; // fetched at runAction; all writes go here
    float mfDistanceMagnitude = 0;
    float mfMagnitudeDisplacement = 0; // completion accumulator
    float mfRate = 0;
    ActionState meState = ActionState::ActionNotRunning;

    void actionWith(engine::GameObject* pTargetObject, engine::Vector2 pEndPos, float pDuration);

    // Does nothing while the target is missing (the action keeps its state).
    void runAction() override;
    void pauseAction() override;
    void resumeAction() override;
    // Keeps the target's z.
    void setCompletion(float completion) override;
    void start() override { _SelfUpdate = true; }
    void update() override;

private:
    void performAction();
    void place(engine::Vector2 xy);
};

// Shared state and stepping of the two rotations; they differ only in where the start comes
// from.
class CRotateAction : public CAction {
public:
    static void describe(engine::Describe<CRotateAction>& d);

    engine::Ref<engine::GameObject> _TargetGameObject;
    engine::Vector3 _StartRot;       // degrees
    engine::Vector3 _DestinationRot; // degrees
    engine::Vector3 mvNormalized;
    engine::Vector3 mvRot3d; // angles last applied
    engine::Ref<engine::Transform> mGameObjTransform;
    float mfDistanceMagnitude = 0;
    float mfMagnitudeDisplacement = 0;
    float mfRate = 0;
    ActionState meState = ActionState::ActionNotRunning;

    void pauseAction() override;
    void resumeAction() override;
    void setCompletion(float completion) override;
    void start() override { _SelfUpdate = true; }
    void update() override;

protected:
    // Fetches the placement and starts from _StartRot, read from the target when asked.
    void begin(bool readStartFromTarget);

private:
    void performAction();
    void applyAngles(engine::Vector3 angles);
};

// Turns from the target's present world angles to the destination.
class CRotateTo : public CRotateAction {
public:
    static void describe(engine::Describe<CRotateTo>& d);
    void actionWith(engine::GameObject* pTargetObject, engine::Vector3 pEndRot, float pDuration);
    void runAction() override { begin(true); }
};

// Turns between two given sets of angles; the target's present rotation is not read, and the
// target is not turned to the start until a value is applied.
class CRotateFromTo : public CRotateAction {
public:
    static void describe(engine::Describe<CRotateFromTo>& d);
    void actionWith(engine::GameObject* pTargetObject, engine::Vector3 pStartRot, engine::Vector3 pEndRot,
                    float pDuration);
    void runAction() override { begin(false); }
};

class CScaleTo : public CAction {
public:
    static void describe(engine::Describe<CScaleTo>& d);

    engine::Ref<engine::GameObject> _TargetGameObject;
    engine::Vector2 _StartScale;       // local x, y read at runAction
    engine::Vector2 _DestinationScale; // local x, y to reach
    engine::Vector2 mvNormalized;
    engine::Vector3 mvScale; // scale last applied; z is the target's z scale at runAction
    engine::Ref<engine::Transform> mGameObjTransform;
    float mfDistanceMagnitude = 0;
    float mfMagnitudeDisplacement = 0; // its own accumulator; setCompletion does not write it
    float mfRate = 0;
    ActionState meState = ActionState::ActionNotRunning;

    void actionWith(engine::GameObject* pTargetObject, engine::Vector2 pEndScale, float pDuration);

    void runAction() override;
    void pauseAction() override;
    void resumeAction() override;
    void setCompletion(float completion) override;
    void start() override { _SelfUpdate = true; }
    void update() override;

private:
    void performAction();
};

} // namespace gd
