// The slow-motion power-up: PowerUpsCreationManager throws one icon into the field after 30 s
// of play, SlowMotionIcon drifts it toward the player, PowerUpCollectControls (on the icon)
// collects it with a swipe across it, and SlowMotionManager keeps the slow motion that follows
// and ends it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ray.h"
#include "engine/core/Registry.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/flick/FlickController.h"

namespace gd {

// Each RUNNING frame past 30 s of running time, with an even chance per frame, creates the icon
// (template _powerUpIcons[0] at _generationPoints[0]) unless one exists already: one icon per
// game scene, as a collected icon is only deactivated.
class PowerUpsCreationManager final : public engine::Component {
public:
    static void describe(engine::Describe<PowerUpsCreationManager>& d);

    std::vector<engine::Template> _powerUpIcons;                   // element 0 is used
    std::vector<engine::Ref<engine::Transform>> _generationPoints; // element 0 is used
    engine::Ref<engine::GameObject> _mLoadedIcon;                  // the icon created, or none

    void update() override;
    void CreatePowerUp();
};

// Moves its object along the world's -z axis at _speed units per second of game time, in
// every game state.
class SlowMotionIcon final : public engine::Component {
public:
    static void describe(engine::Describe<SlowMotionIcon>& d);

    float _speed = 5.0f; // units per second
    engine::Transform* _myTransform = nullptr;

    void start() override;
    void update() override;
};

// On the icon: a swipe that passes over the icon and then leaves it, having moved
// _swipeDistance pixels from the press point, collects it; a release on the icon ends the swipe. It watches the pointer
// in every game state.
class PowerUpCollectControls final : public engine::Component {
public:
    static void describe(engine::Describe<PowerUpCollectControls>& d);

    float _swipeDistance = 30.0f; // pixels from the press point, not scaled
    engine::Vector3 _mfStartTouchPosition, _mfCurrentTouchPosition;
    engine::Ray ray;
    engine::RaycastHit hit;
    bool _mbPowerUpTouch = false;
    engine::Ref<engine::GameObject> _mgHitPowerUp;
    _flickStates _mCurrentState = IDLE;
    engine::Vector3 _mHitScreenPosition;
    std::string _nameToCheck; // the icon's own object name

    void start() override;
    void update() override;
    void ResetValues();

private:
    void collect();
    SwipeTracker swipe_;
};

// Slow motion after the icon is collected: the engine's frame time step is capped at
// _frameTimeCap (0.01 s, so 60 frames per second play at 0.6 of real speed) and the music
// plays at half pitch, for _duration seconds of real time spent RUNNING. Outside RUNNING
// (pause screen, countdown, revive screen) the cap and the pitch are lifted and come back on
// resume. It ends early at game over and at a restart, and the cap is restored when the scene
// goes (the cap is engine-wide and would outlive the scene). Publishes itself as `instance`.
class SlowMotionManager final : public engine::Component {
public:
    static void describe(engine::Describe<SlowMotionManager>& d);

    static inline engine::ContextRef<SlowMotionManager> instance;
    float _duration = 10.0f;                         // seconds of real RUNNING time
    float _frameTimeCap = 0.01f;                     // seconds of game time per frame at most
    std::shared_ptr<engine::AudioClip> _collectClip; // optional, played on collection
    bool mbActive = false;
    float mfRemaining = 0.0f; // seconds of real RUNNING time left

    void awake() override;
    void update() override;
    void onDestroy() override;

    // Starts slow motion (a second collection while it runs starts its time again).
    void Begin();
    // Ends it at once: the cap goes back to what it was before Begin, the music to pitch 1.
    void End();

private:
    void applyCap(bool on);
    bool capApplied_ = false;
    float normalMaximumDeltaTime_ = 0.0f;
    float lastRunningTime_ = 0.0f;
};

} // namespace gd
