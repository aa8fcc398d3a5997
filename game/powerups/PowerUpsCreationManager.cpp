// The slow-motion icon: its creation, its drift, its collection and the slow motion itself.
#include "game/powerups/PowerUpsCreationManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layout.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "framework/sound/SoundManager.h"
#include "game/session/StatusOfGame.h"

namespace gd {

using engine::Vector3;

namespace {
// Brings in a slow-motion icon, moves it, lets a swipe collect it and runs the slow motion that
// follows. PowerUpsCreationManager instantiates the icon; its drift and its swipe are two separate
// components, and collect() hands over to SlowMotionManager through the static instance. The
// manager slows the game by lowering the engine's maximum delta time, and puts the saved value
// back when time runs out, at game over, at a restart or when it is destroyed.
StatusOfGame* status() { return StatusOfGame::instance.get(); }
} // namespace

// ---------------------------------------------------------------- PowerUpsCreationManager

void PowerUpsCreationManager::describe(engine::Describe<PowerUpsCreationManager>& d) {
    d.field("_powerUpIcons", &PowerUpsCreationManager::_powerUpIcons)
        .field("_generationPoints", &PowerUpsCreationManager::_generationPoints)
        .method("CreatePowerUp", &PowerUpsCreationManager::CreatePowerUp);
}

void PowerUpsCreationManager::update() {
    StatusOfGame* s = status();
    // The icon check comes first so the seeded generator is not drawn once the icon exists.
    if (_mLoadedIcon || !s || s->currentState() != RUNNING || s->runningTime() <= 30.0f) return;
    // Drawn again each frame until it passes, so the icon comes at a slightly random moment once
    // 30 seconds of running time are over.
    if (engine::Random::range(0, 10) > 4) CreatePowerUp();
}

void PowerUpsCreationManager::CreatePowerUp() {
    // update() has checked this already, but the method is also exposed by name in describe() and
    // can be called without it.
    if (_mLoadedIcon) return;
    // Just the first entry of each list is used, so both first entries have to be set.
    if (_powerUpIcons.empty() || !_powerUpIcons[0] || _generationPoints.empty() || !_generationPoints[0]) {
        engine::Log::warning("PowerUpsCreationManager: no icon template or no generation point");
        return;
    }
    // At the template's own rotation, moved to the generation point.
    engine::GameObject* icon = engine::instantiate(_powerUpIcons[0]);
    if (!icon) return;
    icon->transform().setPosition(_generationPoints[0]->position());
    _mLoadedIcon = engine::Ref<engine::GameObject>(icon);
    engine::Log::debug("<---PowerUpIcon--->" + icon->name());
}

// ---------------------------------------------------------------- SlowMotionIcon

void SlowMotionIcon::describe(engine::Describe<SlowMotionIcon>& d) { d.field("_speed", &SlowMotionIcon::_speed); }

void SlowMotionIcon::start() { _myTransform = &transform(); }

void SlowMotionIcon::update() {
    // World space keeps the icon's own rotation from turning the drift: at _speed 2 a frame of
    // 0.02 s moves it 0.04 toward lower z.
    transform().translate(Vector3{0.0f, 0.0f, -_speed * engine::Time::deltaTime()}, engine::Space::World);
}

// ---------------------------------------------------------------- PowerUpCollectControls

void PowerUpCollectControls::describe(engine::Describe<PowerUpCollectControls>& d) {
    d.field("_swipeDistance", &PowerUpCollectControls::_swipeDistance)
        .method("ResetValues", &PowerUpCollectControls::ResetValues);
}

// The swipe recognises its target by this name, so renaming the object after start() would stop it
// from being collected.
void PowerUpCollectControls::start() { _nameToCheck = gameObject().name(); }

void PowerUpCollectControls::update() {
    SwipeTracker::Fields fields{
        _mCurrentState,      _mfStartTouchPosition, _mfCurrentTouchPosition, _mbPowerUpTouch, _mgHitPowerUp, ray, hit,
        &_mHitScreenPosition};
    SwipeTracker::Rules rules;
    rules.swipeDistance = _swipeDistance;
    rules.isTarget = [this](const engine::RaycastHit& h) {
        return h.gameObject && h.gameObject->name() == _nameToCheck;
    };
    // One test serves both rules: the icon is touched, and then collected once the ray hits
    // something else. Over empty space the tracker keeps waiting.
    rules.holdsBack = rules.isTarget;
    rules.releaseFlicks = false; // the finger has to come off the icon
    rules.reset = [this] { ResetValues(); };
    swipe_.run(fields, rules, [this](const SwipeTracker::Flick&) { collect(); });
}

void PowerUpCollectControls::collect() {
    if (SlowMotionManager* slow = SlowMotionManager::instance.get())
        slow->Begin();
    else
        engine::Time::setMaximumDeltaTime(0.01f); // no manager in the scene: the cap stays
    // Deactivated and not destroyed, so _mLoadedIcon in PowerUpsCreationManager still refers to
    // the icon and no second one is created.
    gameObject().setActive(false);
    engine::Log::debug("PowerUp Collected");
}

void PowerUpCollectControls::ResetValues() {
    _mCurrentState = IDLE;
    _mbPowerUpTouch = false;
    _mfStartTouchPosition = Vector3::zero();
    _mfCurrentTouchPosition = Vector3::zero();
}

// ---------------------------------------------------------------- SlowMotionManager

void SlowMotionManager::describe(engine::Describe<SlowMotionManager>& d) {
    d.field("_duration", &SlowMotionManager::_duration)
        .field("_frameTimeCap", &SlowMotionManager::_frameTimeCap)
        .field("_collectClip", &SlowMotionManager::_collectClip)
        .method("Begin", &SlowMotionManager::Begin)
        .method("End", &SlowMotionManager::End);
}

// collect() reaches the manager through this reference; with several in a scene, the last to wake
// is used.
void SlowMotionManager::awake() { instance = engine::Ref<SlowMotionManager>(this); }

void SlowMotionManager::Begin() {
    if (_collectClip) engine::AudioSource::playClipAtPoint(_collectClip, Vector3::zero());
    // The normal cap is saved on the first Begin() alone. A second one during slow motion would
    // otherwise save the lowered cap as the normal one.
    if (!mbActive) {
        mbActive = true;
        normalMaximumDeltaTime_ = engine::Time::maximumDeltaTime();
        engine::Log::debug("Slow motion on");
    }
    // Refilled, not added to: with a _duration of 5 and 2 seconds left, another Begin() gives 5,
    // not 7.
    mfRemaining = _duration;
    StatusOfGame* s = status();
    // A value left from an earlier, longer game would make the next update() see a restart and end
    // the slow motion at once.
    if (s) lastRunningTime_ = s->runningTime();
    applyCap(s && s->currentState() == RUNNING);
}

void SlowMotionManager::update() {
    if (!mbActive) return;
    StatusOfGame* s = status();
    if (!s) return;
    // Running time only goes back (to 0) at a restart.
    if (s->currentState() == GAMEOVER || s->runningTime() < lastRunningTime_) {
        End();
        return;
    }
    lastRunningTime_ = s->runningTime();
    const bool running = s->currentState() == RUNNING;
    // Leaving RUNNING lifts the cap and coming back restores it, while the slow motion itself
    // stays active.
    if (running != capApplied_) applyCap(running);
    if (!running) return;
    // Reached just while RUNNING, so time spent in other states is not taken from the slow motion.
    mfRemaining -= engine::Time::unscaledDeltaTime();
    if (mfRemaining <= 0.0f) End();
}

// Lifts the cap while normalMaximumDeltaTime_ still belongs to this slow motion. A call with none
// active changes nothing.
void SlowMotionManager::End() {
    if (!mbActive) return;
    if (capApplied_) applyCap(false);
    mbActive = false;
    mfRemaining = 0.0f;
    engine::Log::debug("Slow motion off");
}

// Switches the cap and the slowed sound together; capApplied_ records which is in force, so
// OnSlowDown() is sent on a change and not every frame. Begin() has to have saved the normal cap
// before this is called.
void SlowMotionManager::applyCap(bool on) {
    if (on == capApplied_) return;
    // A frame longer than the cap advances the game by the cap alone: with a cap of 0.01, a frame
    // of 0.02 s runs at half speed.
    engine::Time::setMaximumDeltaTime(on ? _frameTimeCap : normalMaximumDeltaTime_);
    if (SoundManagerImplementation* sound = SoundManager::Instance()) sound->OnSlowDown(on);
    capApplied_ = on;
}

void SlowMotionManager::onDestroy() {
    // The scene is going (or this object): leave the engine at its normal speed. The sound
    // objects go with the scene, so they are not called here.
    if (capApplied_) engine::Time::setMaximumDeltaTime(normalMaximumDeltaTime_);
    // With both flags down, a later End() returns at once and leaves the engine's cap and the
    // sound alone.
    capApplied_ = false;
    mbActive = false;
}

} // namespace gd
