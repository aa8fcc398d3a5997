// The super-flick input: many birds per swipe, distance measured from each bird's first touch.
#include "game/powerups/FlickOnPowerUp.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "game/birds/AIManager.h"
#include "game/session/ScoreManager.h"
#include "game/session/StatusOfGame.h"

namespace gd {

using engine::Vector3;

void FlickOnPowerUp::describe(engine::Describe<FlickOnPowerUp>& d) {
    d.field("swipeDistance", &FlickOnPowerUp::swipeDistance)
        .field("_scoreManager", &FlickOnPowerUp::_scoreManager)
        .field("_blackBirdSound", &FlickOnPowerUp::_blackBirdSound)
        .field("flickClip", &FlickOnPowerUp::flickClip)
        .method("ResetValues", &FlickOnPowerUp::ResetValues);
}

void FlickOnPowerUp::start() {
    swipeDistance = swipeDistance * (static_cast<float>(engine::Screen::width()) / 480.0f);
}

void FlickOnPowerUp::update() {
    const bool running = StatusOfGame::instance && StatusOfGame::instance->_currentState == RUNNING;
    if (running) {
        if (engine::Input::getMouseButtonDown(0)) _mCurrentState = ACTIVE;
        engine::Camera* cam = engine::Camera::main();
        if (_mCurrentState == ACTIVE && cam) {
            _mCurrentTouchPosition = engine::Input::mousePosition();
            ray = cam->screenPointToRay(_mCurrentTouchPosition);
            // Over nothing at all (no backdrop) the frame is skipped, the release check too.
            if (!engine::Physics::raycast(ray, hit) || !hit.collider) return;
            const bool overBird = hit.collider->tag() == "AI";
            if (!_mIsAITouch && overBird) {
                _mIsAITouch = true;
                _mStartTouchPosition = _mCurrentTouchPosition;
                _mHittedAI = engine::Ref<engine::GameObject>(hit.gameObject);
            }
            const Vector3 moved = _mCurrentTouchPosition - _mStartTouchPosition;
            if (_mIsAITouch && !overBird && moved.sqrMagnitude() >= swipeDistance * swipeDistance) {
                _mAiManager = engine::Ref<AIManager>(_mHittedAI ? _mHittedAI->getComponent<AIManager>() : nullptr);
                AIManager* ai = _mAiManager.get();
                if (ai && !ai->_isFlicked && ai->counter <= 1 && ai->transform().position().z > 1.8f) {
                    ai->AddForceOnFlick(hit.point);
                    const float z = ai->transform().position().z;
                    if (_scoreManager) {
                        _scoreManager->AddScore(100, z > 34.0f ? 0 : 50);
                        _scoreManager->DisplayScore(_mCurrentTouchPosition, z <= 34.0f);
                    }
                    const std::string& name = ai->gameObject().name();
                    const auto& clip = (name == "Black1" || name == "Black2") ? _blackBirdSound : flickClip;
                    if (clip) engine::AudioSource::playClipAtPoint(clip, Vector3::zero());
                }
                // The swipe goes on to the next bird it touches.
                _mIsAITouch = false;
                _mStartTouchPosition = Vector3::zero();
            }
        }
    }
    if (engine::Input::getMouseButtonUp(0)) ResetValues();
}

void FlickOnPowerUp::ResetValues() {
    _mCurrentState = IDLE;
    _mIsAITouch = false;
    _mStartTouchPosition = Vector3::zero();
}

} // namespace gd
