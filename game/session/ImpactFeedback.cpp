// Hit-stop, camera shake and feather bursts.
#include "game/session/ImpactFeedback.h"

#include <cmath>

#include "engine/core/FieldCodec.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layout.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "framework/host/ExternalInterfaceHandler.h"
#include "game/session/PlayerSettings.h"
#include "game/session/StatusOfGame.h"

namespace gd {

using engine::Vector3;

// Turns flicks and egg cracks into vibration, a short stop of the game clock, a feather burst and
// a shake of the picture. OnFlick and OnEggCracked only set timers; update counts the stop down
// and lateUpdate works out the shake, both on unscaled time because the game clock may stand
// still. The time scale and the camera's shift are shared with the rest of the game, so both are
// put back at the end and on destruction. FeatherBurst moves, shrinks and finally destroys the
// burst object.
void ImpactFeedback::describe(engine::Describe<ImpactFeedback>& d) {
    d.field("_featherBurst", &ImpactFeedback::_featherBurst)
        .field("_hitStopTime", &ImpactFeedback::_hitStopTime)
        .field("_shakeTime", &ImpactFeedback::_shakeTime)
        .field("_shakeStrength", &ImpactFeedback::_shakeStrength)
        .field("_burstRadius", &ImpactFeedback::_burstRadius)
        .field("_flickPulse", &ImpactFeedback::_flickPulse)
        .field("_crackPulse", &ImpactFeedback::_crackPulse);
}

void ImpactFeedback::awake() { instance = engine::Ref<ImpactFeedback>(this); }

// The rectangle holds only during the frame of the flick that set it; in other frames the result
// is empty.
engine::Rect ImpactFeedback::burstRect() const {
    return burstFrame_ == engine::Time::frameCount() ? burst_ : engine::Rect{};
}

namespace {
// A length of zero or less turns a pulse off, as does the player's vibration setting.
void pulse(std::int32_t milliseconds) {
    if (milliseconds <= 0 || !PlayerSettings::vibration()) return;
    ExternalInterfaceHandler::Instance()->SendRequest(eEXTERNAL_REQ_TYPE::Vibrate, std::to_string(milliseconds));
}
} // namespace

void ImpactFeedback::OnFlick(Vector3 birdPosition) {
    pulse(_flickPulse);
    if (_featherBurst) {
        engine::instantiate(_featherBurst, birdPosition, engine::Quaternion::identity());
        if (const engine::Camera* cam = engine::Camera::main()) {
            const Vector3 c = cam->worldToScreenPoint(birdPosition);
            // The radius in pixels comes from projecting a second point _burstRadius to the
            // camera's right. Centre 400 and side 460 give r = 60 and a square of 120.
            const Vector3 side = cam->worldToScreenPoint(birdPosition + cam->transform().right() * _burstRadius);
            const float r = std::fabs(side.x - c.x);
            if (c.z > 0 && r > 0) {
                burst_ = {c.x - r, c.y - r, 2 * r, 2 * r};
                burstFrame_ = engine::Time::frameCount();
            }
        }
    }
    // Reduced motion: the game does not stop and start again under the player's eyes.
    if (_hitStopTime <= 0.0f || PlayerSettings::reducedMotion()) return;
    // Saved only when no stop is running. A second flick during a stop would save the 0 set by the
    // first, and release() would leave the game frozen.
    if (!holding()) savedTimeScale_ = engine::Time::timeScale();
    hitStopLeft_ = _hitStopTime;
    heldFrom_ = engine::Time::frameCount();
    engine::Time::setTimeScale(0.0f);
}

void ImpactFeedback::OnEggCracked() {
    pulse(_crackPulse);
    if (PlayerSettings::reducedMotion()) return; // no shake of the picture
    shakeLeft_ = _shakeTime;
    shakeClock_ = 0.0f;
}

void ImpactFeedback::update() {
    if (!holding()) return;
    const StatusOfGame* status = StatusOfGame::instance.get();
    // The frame of the flick is not counted, since its delta time was measured before the stop
    // began.
    if (engine::Time::frameCount() > heldFrom_) hitStopLeft_ -= engine::Time::unscaledDeltaTime();
    // Over, or the game left play (paused, over): the clock runs again at once.
    if (hitStopLeft_ <= 0.0f || !status || status->currentState() != RUNNING) release();
}

void ImpactFeedback::lateUpdate() {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return;
    // The test of _shakeTime also keeps the division below from dividing by zero.
    if (shakeLeft_ <= 0.0f || _shakeTime <= 0.0f) {
        shake_ = {};
    } else {
        shakeClock_ += engine::Time::unscaledDeltaTime();
        shakeLeft_ -= engine::Time::unscaledDeltaTime();
        // The last step can take shakeLeft_ below zero, and squaring a negative fade would bring
        // the shake back, so it is held at 0. Halfway through, the fade of 0.5 leaves a quarter of
        // the strength.
        const float fade = std::max(0.0f, shakeLeft_ / _shakeTime);
        const float amplitude = _shakeStrength * static_cast<float>(engine::Screen::height()) * fade * fade;
        constexpr float kTwoPi = 6.2831853f;
        // Two unrelated frequencies, so it wobbles rather than swings along a line.
        shake_ = {amplitude * std::sin(kTwoPi * 23.0f * shakeClock_),
                  amplitude * std::cos(kTwoPi * 17.0f * shakeClock_)};
    }
    cam->pictureShift = shake_;
}

// Without the release, destroying this object during a stop would leave the time scale at 0.
void ImpactFeedback::onDestroy() {
    if (holding()) release();
    if (engine::Camera* cam = engine::Camera::main()) cam->pictureShift = {};
}

void ImpactFeedback::release() {
    hitStopLeft_ = 0.0f;
    engine::Time::setTimeScale(savedTimeScale_);
}

void FeatherBurst::describe(engine::Describe<FeatherBurst>& d) {
    d.field("_speed", &FeatherBurst::_speed)
        .field("_drag", &FeatherBurst::_drag)
        .field("_lifeTime", &FeatherBurst::_lifeTime);
}

// The working speed is a copy, so drag slows the burst without changing the configured _speed.
void FeatherBurst::start() { speed_ = _speed; }

void FeatherBurst::update() {
    // This is scaled time, so the feathers hang still while the hit-stop holds the clock at 0.
    const float dt = engine::Time::deltaTime();
    age_ += dt;
    if (age_ >= _lifeTime) {
        engine::destroy(&gameObject());
        return;
    }
    // Dividing by the life left before this step makes the size fall in a straight line. With a
    // life of 1 and steps of 0.25 the factors 0.75, 0.667 and 0.5 give sizes 0.75, 0.5 and 0.25.
    const float shrink = _lifeTime > 0.0f ? std::max(0.0f, 1.0f - dt / std::max(_lifeTime - age_ + dt, 1e-4f)) : 0.0f;
    for (engine::Transform* piece : transform().children()) {
        const Vector3 out = piece->localPosition();
        const float len = out.magnitude();
        // A piece at the very centre has no outward direction; it stays there, which also avoids
        // dividing by zero.
        if (len > 1e-5f) piece->setLocalPosition(out + out / len * (speed_ * dt));
        piece->setLocalScale(piece->localScale() * shrink);
    }
    // Exponential decay slows the feathers by the same amount over the same time, whatever the
    // frame rate.
    speed_ *= std::exp(-_drag * dt);
}

} // namespace gd
