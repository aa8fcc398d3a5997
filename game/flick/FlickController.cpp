// The normal flick input, the finger trail and the screen-position tracker.
#include "game/flick/FlickController.h"

#include "engine/core/FieldCodec.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "engine/render/TrailRenderer.h"
#include "game/birds/AIManager.h"
#include "game/flick/FlickRule.h"
#include "game/session/ScoreManager.h"
#include "game/session/StatusOfGame.h"

namespace gd {

using engine::Vector3;

namespace {
// Turns pointer input into bird flicks, draws the finger's trail and records an object's screen
// position. FlickController::update() lends its fields to the SwipeTracker, which advances them
// and calls flickBird() when a swipe is complete; flickBird() flings the bird and leaves points
// and sound to FlickRule. TrailTest reads the pointer events for itself and does not depend on the
// swipe's state. Both do nothing unless a StatusOfGame exists and is RUNNING, while twoDprojection
// needs just a main camera.
bool isRunning() { return StatusOfGame::instance && StatusOfGame::instance->currentState() == RUNNING; }
} // namespace

void FlickController::describe(engine::Describe<FlickController>& d) {
    d.field("_swipeDistance", &FlickController::_swipeDistance)
        .field("_scoreManager", &FlickController::_scoreManager)
        .field("_onFlickBirdSound", &FlickController::_onFlickBirdSound)
        .field("_blackBirdSound", &FlickController::_blackBirdSound)
        .method("ResetValues", &FlickController::ResetValues);
}

void FlickController::update() {
    if (!isRunning()) return;
    // These are references to the component's own members, so a ResetValues() made from inside
    // run() changes the very state the tracker is reading.
    SwipeTracker::Fields fields{
        _mCurrentState,        _mfStartTouchPosition, _mfCurrentTouchPosition, _mbAiTouch, _mgHitAI, ray, hit,
        &_mAiHitScreenPosition};
    SwipeTracker::Rules rules;
    rules.swipeDistance = _swipeDistance;
    rules.isTarget = [](const engine::RaycastHit& h) { return h.collider->tag() == "AI"; };
    // The inner body holds a flick back without being a target: a finger on it neither starts a
    // touch nor counts as having left the bird.
    rules.holdsBack = [](const engine::RaycastHit& h) {
        const std::string& tag = h.collider->tag();
        return tag == "AI" || tag == "AIInnerBody";
    };
    rules.reset = [this] { ResetValues(); };
    swipe_.run(fields, rules, [this](const SwipeTracker::Flick& f) { flickBird(f); });
}

void FlickController::flickBird(const SwipeTracker::Flick& f) {
    AIManager* ai = f.target ? f.target->getComponent<AIManager>() : nullptr;
    if (!ai) return;
    // Counted before the checks below, so an attempt that is turned away still uses up the count,
    // and scoring needs a counter of at most 1.
    ai->counter += 1;
    if (ai->isCollided) return;
    // Only a bird that was in flight and is flung now scores.
    const bool flung = ai->AddForceOnFlick(f.worldPoint);
    if (flung && ai->counter <= 1 && FlickRule::scoresAt(ai->transform().position().z))
        FlickRule::award(*ai, _scoreManager.get(), f.touchScreen, _onFlickBirdSound, _blackBirdSound);
}

// Also called by the tracker to end a swipe: leaving ACTIVE is what stops it walking the rest of
// the path. _mgHitAI and _mAiHitScreenPosition keep their last values.
void FlickController::ResetValues() {
    _mCurrentState = IDLE;
    _mbAiTouch = false;
    _mfStartTouchPosition = Vector3::zero();
    _mfCurrentTouchPosition = Vector3::zero();
}

void TrailTest::describe(engine::Describe<TrailTest>& d) {
    d.field("mainCamera", &TrailTest::mainCamera)
        .field("_defaultTrail", &TrailTest::_defaultTrail)
        .field("_powerUpTrail", &TrailTest::_powerUpTrail)
        .field("_myTrail", &TrailTest::_myTrail)
        .method("SetDefaultTrail", &TrailTest::SetDefaultTrail)
        .method("SetPowerUpTrail", &TrailTest::SetPowerUpTrail);
}

void TrailTest::start() {
    myTransform = &transform();
    if (mainCamera) distance = Vector3::distance(transform().position(), mainCamera->transform().position());
}

void TrailTest::update() {
    // The local copy is last frame's state, stepped through this frame's events. held_ is
    // refreshed before the early return, so a button let go while the game is not RUNNING is not
    // taken as still held afterwards.
    bool held = held_;
    held_ = engine::Input::getMouseButton(0);
    engine::Camera* cam = engine::Camera::main();
    if (!isRunning() || !cam) return;
    auto follow = [&](Vector3 pixel) {
        ray = cam->screenPointToRay(pixel);
        transform().setPosition(ray.getPoint(10.0f));
        if (_myTrail) _myTrail->addPoint(transform().position());
    };
    const auto& events = engine::Input::pointerEvents();
    if (events.empty()) {
        if (held) follow(engine::Input::mousePosition());
        return;
    }
    for (const engine::PointerSample& e : events) {
        const Vector3 pixel{e.position.x, e.position.y, 0.0f};
        if (e.phase == engine::PointerPhase::Down) {
            held = true;
            // Cleared before the first new point, or the trail would join the end of the last
            // swipe to this press.
            if (_myTrail) _myTrail->clear();
            follow(pixel);
        } else if (held) {
            follow(pixel);
            // Dropped after follow(), so the release point is still part of the trail.
            if (e.phase == engine::PointerPhase::Up) held = false;
        }
    }
}

void TrailTest::SetDefaultTrail() {
    if (_myTrail) _myTrail->material().mainTexture = _defaultTrail;
}

void TrailTest::SetPowerUpTrail() {
    if (_myTrail) _myTrail->material().mainTexture = _powerUpTrail;
}

void twoDprojection::describe(engine::Describe<twoDprojection>& d) { d.field("_target", &twoDprojection::_target); }

void twoDprojection::update() {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return;
    Vector3 s = cam->worldToScreenPoint(transform().position());
    pos.x = s.x;
    pos.y = s.y;
}

} // namespace gd
