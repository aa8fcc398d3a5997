// The normal flick input, the finger trail and the screen-position tracker.
#include "game/flick/FlickController.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "engine/render/TrailRenderer.h"
#include "game/birds/AIManager.h"
#include "game/session/ScoreManager.h"
#include "game/session/StatusOfGame.h"

namespace gd {

using engine::Vector3;

namespace {
bool isRunning() { return StatusOfGame::instance && StatusOfGame::instance->_currentState == RUNNING; }

void playOnce(const std::shared_ptr<engine::AudioClip>& clip) {
    if (clip) engine::AudioSource::playClipAtPoint(clip, Vector3::zero());
}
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
    if (_mCurrentState == IDLE) {
        if (engine::Input::getMouseButtonDown(0)) {
            _mfStartTouchPosition = engine::Input::mousePosition();
            _mCurrentState = ACTIVE;
        }
        return;
    }
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return;
    _mfCurrentTouchPosition = engine::Input::mousePosition();
    ray = cam->screenPointToRay(_mfCurrentTouchPosition);
    if (engine::Physics::raycast(ray, hit) && hit.collider && hit.collider->tag() == "AI") {
        _mbAiTouch = true;
        _mgHitAI = engine::Ref<engine::GameObject>(hit.gameObject);
        _mAiHitScreenPosition = engine::Input::mousePosition();
    }
    if (_mbAiTouch && Vector3::distance(_mfCurrentTouchPosition, _mfStartTouchPosition) >= _swipeDistance) {
        // Still over a bird (or over nothing): wait until the finger has left the birds.
        if (!engine::Physics::raycast(ray, hit) || !hit.collider) return;
        const std::string& tag = hit.collider->tag();
        if (tag == "AI" || tag == "AIInnerBody") return;
        AIManager* ai = _mgHitAI ? _mgHitAI->getComponent<AIManager>() : nullptr;
        if (ai) {
            ai->counter += 1;
            if (!ai->isCollided) {
                bool collided = ai->AddForceOnFlick(hit.point);
                float z = ai->transform().position().z;
                if (!collided && ai->counter <= 1 && z > 1.8f) {
                    const std::string& name = ai->gameObject().name();
                    playOnce(name == "Black1" || name == "Black2" ? _blackBirdSound : _onFlickBirdSound);
                    if (_scoreManager) {
                        _scoreManager->AddScore(100, z > 34.0f ? 0 : 50);
                        _scoreManager->DisplayScore(_mAiHitScreenPosition, z <= 34.0f);
                    }
                }
            }
        }
        ResetValues();
        return;
    }
    if (engine::Input::getMouseButtonUp(0)) ResetValues();
}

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
    if (!isRunning() || !engine::Input::getMouseButton(0)) return;
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return;
    ray = cam->screenPointToRay(engine::Input::mousePosition());
    transform().setPosition(ray.getPoint(10.0f));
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
