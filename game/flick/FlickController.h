// FlickController: turns a swipe that starts anywhere, crosses a bird and leaves it into a
// flick of that bird. TrailTest keeps the finger trail under the pointer; twoDprojection tracks
// its object's screen position.
#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ray.h"
#include "engine/core/Registry.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/Rect.h"
#include "game/flick/SwipeTracker.h"

namespace engine {
class Texture;
class TrailRenderer;
} // namespace engine

namespace gd {

class ScoreManager;

// Acts only while the game is RUNNING and the component is enabled; otherwise the swipe is
// frozen as it is. One flick per press: the last bird the path crossed, once the finger has
// moved _swipeDistance from the press point and is off the birds, or is released over one.
class FlickController : public engine::Component {
public:
    static void describe(engine::Describe<FlickController>& d);

    float _swipeDistance = 40.0f; // pixels
    engine::Vector3 _mfStartTouchPosition, _mfCurrentTouchPosition;
    engine::Ray ray;
    engine::RaycastHit hit;
    bool _mbAiTouch = false;
    engine::Ref<engine::GameObject> _mgHitAI;
    _flickStates _mCurrentState = IDLE;
    engine::Vector3 _mAiHitScreenPosition;
    engine::Ref<ScoreManager> _scoreManager;
    std::shared_ptr<engine::AudioClip> _onFlickBirdSound;
    std::shared_ptr<engine::AudioClip> _blackBirdSound;

    void update() override;
    void ResetValues();

private:
    void flickBird(const SwipeTracker::Flick& f);
    SwipeTracker swipe_;
};

class TrailTest : public engine::Component {
public:
    static void describe(engine::Describe<TrailTest>& d);

    engine::Ray ray;
    engine::Transform* myTransform = nullptr;
    engine::Ref<engine::GameObject> mainCamera;
    float distance = 0;
    std::shared_ptr<engine::Texture> _defaultTrail, _powerUpTrail;
    engine::Ref<engine::TrailRenderer> _myTrail;

    void start() override;
    // While RUNNING, follows every pointer event of the frame with the pointer down, so a fast
    // swipe draws its whole path; a press starts a fresh trail.
    void update() override;
    void SetDefaultTrail();
    void SetPowerUpTrail();

private:
    bool held_ = false; // the pointer was held at the end of the last frame
};

class twoDprojection : public engine::Component {
public:
    static void describe(engine::Describe<twoDprojection>& d);

    engine::Ref<engine::GameObject> _target;
    engine::Rect pos;

    void update() override;
};

} // namespace gd
