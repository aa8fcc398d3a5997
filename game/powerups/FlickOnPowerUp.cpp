// The super-flick input: many birds per swipe, distance measured from each bird's first touch.
#include "game/powerups/FlickOnPowerUp.h"

#include "engine/core/FieldCodec.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/render/Screen.h"
#include "game/birds/AIManager.h"
#include "game/flick/FlickRule.h"
#include "game/session/ScoreManager.h"
#include "game/session/StatusOfGame.h"

namespace gd {

using engine::Vector3;

// Turns the pointer path into flicks of several birds within one swipe. Each update lends the
// component's own fields to the tracker by reference, so a swipe carries over between frames,
// while the rules are rebuilt every time. The tracker reports through flickBird, which checks the
// bird again before flinging and scoring it.
void FlickOnPowerUp::describe(engine::Describe<FlickOnPowerUp>& d) {
    d.field("swipeDistance", &FlickOnPowerUp::swipeDistance)
        .field("_scoreManager", &FlickOnPowerUp::_scoreManager)
        .field("_blackBirdSound", &FlickOnPowerUp::_blackBirdSound)
        .field("flickClip", &FlickOnPowerUp::flickClip)
        .method("ResetValues", &FlickOnPowerUp::ResetValues);
}

// Scales the field in place, so it must happen once: 10 on a 960-pixel-wide screen becomes 20.
void FlickOnPowerUp::start() { swipeDistance = swipeDistance * (static_cast<float>(engine::Screen::width()) / 480.0f); }

void FlickOnPowerUp::update() {
    const bool running = StatusOfGame::instance && StatusOfGame::instance->currentState() == RUNNING;
    if (!running) {
        // The tracker doesn't run in this branch, so a release missed here would leave the swipe
        // ACTIVE on resume.
        if (engine::Input::getMouseButtonUp(0)) ResetValues();
        return;
    }
    SwipeTracker::Fields fields{
        _mCurrentState, _mStartTouchPosition, _mCurrentTouchPosition, _mIsAITouch, _mHittedAI, ray, hit};
    SwipeTracker::Rules rules;
    rules.swipeDistance = swipeDistance;
    rules.measureFromTouch = true;
    rules.manyPerSwipe = true;
    // An inner body counts as off the bird here.
    rules.isTarget = [](const engine::RaycastHit& h) { return h.collider->tag() == "AI"; };
    // Sliding straight from one bird onto another keeps the first as the target until the ray hits
    // something not tagged AI.
    rules.holdsBack = rules.isTarget;
    rules.reset = [this] { ResetValues(); };
    swipe_.run(fields, rules, [this](const SwipeTracker::Flick& f) { flickBird(f); });
}

void FlickOnPowerUp::flickBird(const SwipeTracker::Flick& f) {
    _mAiManager = engine::Ref<AIManager>(f.target ? f.target->getComponent<AIManager>() : nullptr);
    AIManager* ai = _mAiManager.get();
    if (!ai || ai->_isFlicked || ai->counter > 1 || !FlickRule::scoresAt(ai->transform().position().z)) return;
    // A parked bird, or one that has just cracked an egg, is not flung and scores nothing.
    if (!ai->AddForceOnFlick(f.worldPoint)) return;
    // The pop-up appears where the finger is at the flick.
    FlickRule::award(*ai, _scoreManager.get(), f.pointer, flickClip, _blackBirdSound);
}

void FlickOnPowerUp::ResetValues() {
    _mCurrentState = IDLE;
    _mIsAITouch = false;
    _mStartTouchPosition = Vector3::zero();
}

} // namespace gd
