// A bird's flight, recycling, contacts and flick response; the burst of pieces.
#include "game/birds/AIManager.h"

#include <algorithm>

#include "engine/anim/Animation.h"
#include "engine/core/Engine.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layout.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/birds/AIGenerationManager.h"
#include "game/session/PlayStats.h"
#include "game/session/ScoreManager.h"
#include "game/session/StatusOfGame.h"

namespace gd {

using engine::GameObject;
using engine::Vector3;

// Takes a bird through its flight and back to the launcher's pool. While the game runs, update
// points the bird along its velocity and recycles it once it is out of bounds. Collision and
// trigger callbacks both end in onContact, which acts on the tag it meets: an egg cracks, another
// bird raises the multiplier if this one was flicked, and the ground ends the flight.
// AddForceOnFlick sets the flag that the bird contact uses up. Recycling relies on the parking
// place recorded in start. AIHitEffect scatters its pieces in awake and removes itself after a set
// time.
void AIManager::describe(engine::Describe<AIManager>& d) {
    d.field("_myGenerationManager", &AIManager::_myGenerationManager)
        .field("_scoreManager", &AIManager::_scoreManager)
        .field("_bodyParts", &AIManager::_bodyParts)
        .field("_CrackedEgg", &AIManager::_CrackedEgg)
        .field("_diedAI", &AIManager::_diedAI)
        .field("_myAnimation", &AIManager::_myAnimation)
        .field("_typeOfAI", &AIManager::_typeOfAI)
        .method("AddInList", &AIManager::AddInList)
        .method("ResetValues", &AIManager::ResetValues)
        .method("OnPauseStopAI", &AIManager::OnPauseStopAI)
        .method("OnResumeMoveAI", &AIManager::OnResumeMoveAI)
        .method("OnGameRestart", &AIManager::OnGameRestart);
}

engine::Rigidbody* AIManager::body() const { return gameObject().getComponent<engine::Rigidbody>(); }

// A bird learns its launcher when it is first thrown; until then it is parked in the pool.
bool AIManager::inPool() const { return !_myGenerationManager || _myGenerationManager->isLoaded(&gameObject()); }

// The position held when start runs becomes the place where the bird is parked after its flights.
void AIManager::start() {
    myTransform = &transform();
    _myStartPosition = transform().position();
    _mMyCollider = engine::Ref<engine::Collider>(gameObject().getComponent<engine::Collider>());
}

void AIManager::update() {
    StatusOfGame* status = StatusOfGame::instance.get();
    bool running = status && status->currentState() == RUNNING;
    engine::Rigidbody* rb = body();
    if (running) {
        if (_myAnimation) _myAnimation->play();
        // A spinning bird, such as a flicked one, is left to tumble; otherwise its up axis is
        // turned along the velocity.
        if (rb && rb->angularVelocity().sqrMagnitude() < 1e-10f) {
            Vector3 v = rb->velocity();
            Vector3 up = v.magnitude() > 0.00001f ? v.normalized() : Vector3::zero();
            transform().setRotation(engine::Quaternion::fromToRotation(Vector3::up(), up));
        }
    }
    Vector3 p = transform().position();
    // Inside this stretch of the field the bird is on a new flight and may crack an egg again.
    if (p.z > 10.0f && p.z < 255.0f) isCollided = false;
    if (engine::Time::time() - _collisionTime >= 1.0f) counter = 0;
    // Parked birds can lie outside these limits, as at the launcher's z of -100; without the pool
    // test they would be recycled every frame.
    if (running && (p.y <= -74.5f || p.z < -10.0f) && !inPool()) AddInList();
}

void AIManager::AddInList() {
    _isFlicked = false;
    // inPool is also true when there is no launcher, so the pointer is set here.
    if (!inPool()) _myGenerationManager->TakeBack(&gameObject());
    ResetValues();
    transform().setPosition(_myStartPosition);
}

void AIManager::ResetValues() {
    if (_mMyCollider) _mMyCollider->setTrigger(false);
    engine::Rigidbody* rb = body();
    if (rb) {
        // A flick or an egg contact switches gravity on; a FAST bird needs it off again for
        // straight flight.
        if (_typeOfAI == FAST) rb->setUseGravity(false);
        rb->setKinematic(true);
    }
    if (_myAnimation) _myAnimation->stop();
    _isFlicked = false;
    _mOnPauseVelocity = Vector3::zero();
    transform().setRotation(engine::Quaternion::identity());
}

void AIManager::onCollisionEnter(const engine::Collision& collision) {
    if (collision.collider) onContact(*collision.collider);
}

void AIManager::onTriggerEnter(engine::Collider& other) { onContact(other); }

void AIManager::onContact(engine::Collider& other) {
    const std::string& tag = other.tag();
    float now = engine::Time::time();
    if (!isCollided && tag == "Egg" && now - _collisionTime >= 0.5f) {
        counter += 1;
        // counter blocks a second egg until update clears it, 1 s after the last crack. After a
        // crack at 10.0 s, a contact at 10.7 passes the 0.5 s test but makes counter 2 and is
        // ignored.
        if (counter > 1) return;
        _collisionTime = now;
        isCollided = true;
        GameObject* egg = &other.gameObject();
        engine::Ref<GameObject> eggRef(egg);
        Vector3 eggPosition = egg->transform().position();
        if (_mMyCollider) _mMyCollider->setTrigger(false);
        other.setEnabled(false);
        // This lasts for a NORMAL bird; for a FAST one ResetValues, reached through AddInList,
        // switches gravity off again.
        if (engine::Rigidbody* rb = body()) rb->setUseGravity(true);
        egg->setActive(false);
        // Puts the bird back in the pool before the egg is removed and the game possibly ends.
        AddInList();
        LoadCrackedEgg(egg);
        if (_myGenerationManager) {
            _myGenerationManager->RemoveTarget(egg);
            // Tested after RemoveTarget, so cracking the last egg ends the game at once.
            if (_myGenerationManager->_targetList.empty() && StatusOfGame::instance)
                StatusOfGame::instance->OnGameOver();
        }
        // The burst shows where the bird hit, at the egg.
        if (_diedAI) {
            GameObject* burst = engine::instantiate(_diedAI, eggPosition, engine::Quaternion::identity());
            _mgo = engine::Ref<GameObject>(burst);
            if (engine::Rigidbody* rb = body()) _mgoVelocity = rb->velocity();
            if (burst)
                if (auto* burstBody = burst->getComponent<engine::Rigidbody>()) burstBody->setVelocity({100, 0, 100});
        }
        return;
    }
    // Both birds lose half their speed, 20 becoming 10, but the other one only when its main body
    // was hit and is not kinematic. Clearing the flag afterwards limits a flick to one multiplier.
    if ((tag == "AI" || tag == "AIInnerBody") && _isFlicked) {
        engine::Log::debug("2X Score Multiplier");
        if (engine::Rigidbody* rb = body()) rb->setVelocity(rb->velocity() * 0.5f);
        if (tag == "AI") {
            engine::Rigidbody* otherBody = other.attachedRigidbody();
            if (otherBody && !otherBody->isKinematic()) otherBody->setVelocity(otherBody->velocity() * 0.5f);
        }
        if (_scoreManager) {
            engine::Camera* cam = engine::Camera::main();
            Vector3 screen = cam ? cam->worldToScreenPoint(transform().position()) : Vector3::zero();
            _scoreManager->SetMultiplier(0, screen);
        }
        _isFlicked = false;
        return;
    }
    // The pool test guarantees a launcher and ignores ground contacts of a parked bird. The burst
    // is made before the move to the parking place, so it appears where the bird landed.
    if (tag == "Ground" && !inPool()) {
        _isFlicked = false;
        _myGenerationManager->TakeBack(&gameObject());
        ResetValues();
        if (_diedAI) engine::instantiate(_diedAI, transform().position(), engine::Quaternion::identity());
        transform().setPosition(_myStartPosition);
    }
}

void AIManager::LoadCrackedEgg(GameObject* _mNormalEgg) {
    static const char* const kNames[] = {"EggRed", "EggBlue", "EggWhite", "EggGreen", "EggPink"};
    if (!_mNormalEgg) return;
    for (std::size_t i = 0; i < 5; ++i) {
        // The place of the name in kNames is also the index of the template: "EggWhite" takes
        // _CrackedEgg[2]. An unlisted name, a short list or an empty slot yields no cracked egg.
        if (_mNormalEgg->name() != kNames[i]) continue;
        if (i >= _CrackedEgg.size() || !_CrackedEgg[i]) return;
        // At the egg, with the template's own rotation.
        GameObject* cracked = engine::instantiate(_CrackedEgg[i]);
        if (cracked) cracked->transform().setPosition(_mNormalEgg->transform().position());
        return;
    }
}

bool AIManager::AddForceOnFlick(Vector3 hitPoint) {
    if (_myAnimation) _myAnimation->play();
    if (isCollided || inPool()) return false;
    if (engine::Rigidbody* rb = body()) {
        rb->setKinematic(false);
        Vector3 d = hitPoint - transform().position();
        Vector3 direction = d.magnitude() > 0.00001f ? d.normalized() : Vector3::zero();
        // Only the direction comes from the hit point; the speed is twice the current one, so 30
        // becomes 60 and a bird at rest stays at rest.
        rb->setVelocity(direction * (rb->velocity().magnitude() * 2.0f));
        rb->setAngularVelocity(transform().right() * 10.0f);
        rb->setUseGravity(true);
    }
    _isFlicked = true;
    ++PlayStats::current().flicks;
    return true;
}

void AIManager::OnPauseStopAI() {
    if (_myAnimation) _myAnimation->stop();
    if (engine::Rigidbody* rb = body()) {
        // Saved before the body turns kinematic, so that OnResumeMoveAI can restore the flight
        // velocity.
        _mOnPauseVelocity = rb->velocity();
        rb->setKinematic(true);
    }
}

void AIManager::OnResumeMoveAI() {
    if (engine::Rigidbody* rb = body()) {
        rb->setKinematic(false);
        rb->setVelocity(_mOnPauseVelocity);
    }
    _mOnPauseVelocity = Vector3::zero();
    if (_myAnimation) _myAnimation->play();
}

// Pool and position are left alone here; the launcher's Init rebuilds those.
void AIManager::OnGameRestart() {
    _mOnPauseVelocity = Vector3::zero();
    transform().setRotation(engine::Quaternion::identity());
    ResetValues();
}

void AIHitEffect::describe(engine::Describe<AIHitEffect>& d) {
    d.field("bodies", &AIHitEffect::bodies)
        .field("_speed", &AIHitEffect::_speed)
        .field("_angularVelocity", &AIHitEffect::_angularVelocity)
        .field("_destroyTime", &AIHitEffect::_destroyTime);
}

void AIHitEffect::awake() {
    Vector3 centre = transform().position();
    for (auto& piece : bodies) {
        if (!piece) continue;
        // Pieces fly straight out from the centre at equal speed, whatever their distance: an
        // offset of (3, 0, 4) at _speed 2 gives (1.2, 0, 1.6).
        piece->setVelocity((piece->transform().position() - centre).normalized() * _speed);
        piece->setAngularVelocity(piece->transform().up() * _angularVelocity);
    }
}

void AIHitEffect::start() { _mStartTime = engine::Time::time(); }

void AIHitEffect::update() {
    // Destroys the whole object, not just this component, _destroyTime seconds after start.
    if (engine::Time::time() - _mStartTime >= _destroyTime) engine::destroy(&gameObject());
}

} // namespace gd
