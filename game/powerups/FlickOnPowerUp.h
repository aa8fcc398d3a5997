// FlickOnPowerUp: the flick input in force during a super flick. One continuous swipe flicks
// bird after bird: each as soon as the finger has moved the swipe distance from where it first
// touched that bird and is off it. The swipe distance is scaled to the screen width.
#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ray.h"
#include "engine/core/Registry.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/flick/FlickController.h"

namespace gd {

class AIManager;
class ScoreManager;

// Enabled and disabled by SuperFlickManager (disabled in the layout: its enabled flag is the
// "super flick in force" switch). Acts only while the game is RUNNING; a release in any state
// ends the swipe, and a release over a bird after the swipe distance flicks it.
class FlickOnPowerUp final : public engine::Component {
public:
    static void describe(engine::Describe<FlickOnPowerUp>& d);

    engine::Vector3 _mStartTouchPosition;   // pixels: where the current bird was first touched
    engine::Vector3 _mCurrentTouchPosition; // pixels: the pointer this frame
    engine::Ray ray;
    engine::RaycastHit hit;
    engine::Ref<engine::GameObject> _mHittedAI;
    bool _mIsAITouch = false;
    // Pixels on a 480-pixel-wide screen; multiplied by screen width / 480 when the input first
    // runs.
    float swipeDistance = 10.0f;
    engine::Ref<AIManager> _mAiManager;
    engine::Ref<ScoreManager> _scoreManager;
    std::shared_ptr<engine::AudioClip> _blackBirdSound; // for "Black1" and "Black2"
    std::shared_ptr<engine::AudioClip> flickClip;       // for every other bird
    _flickStates _mCurrentState = IDLE;

    void start() override;
    void update() override;
    // IDLE, no bird touched, start position zero (the current position is kept).
    void ResetValues();

private:
    void flickBird(const SwipeTracker::Flick& f);
    SwipeTracker swipe_;
};

} // namespace gd
