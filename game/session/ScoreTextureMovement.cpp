// Pop-up motion: a 0.2 s pause, growth to the template's scale, then rise and per-frame fade.
#include "game/session/ScoreTextureMovement.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "game/session/PlayerSettings.h"

namespace gd {

using engine::Vector3;

// Runs a pop-up through its phases: it waits, grows to the scale it was created with, then rises
// and fades until its life time ends or it is above the screen. start() records the full scale,
// the image's alpha and the start time that update() works from. pictureRect() and riseLeft() let
// the score code reserve room for it, and work both before and after start().
void ScoreTextureMovement::describe(engine::Describe<ScoreTextureMovement>& d) {
    d.field("_speed", &ScoreTextureMovement::_speed)
        .field("_scaleSpeed", &ScoreTextureMovement::_scaleSpeed)
        .field("_onLoadClip", &ScoreTextureMovement::_onLoadClip)
        .field("_appearDelay", &ScoreTextureMovement::_appearDelay)
        .field("_startScale", &ScoreTextureMovement::_startScale)
        .field("_lifeTime", &ScoreTextureMovement::_lifeTime);
}

void ScoreTextureMovement::start() {
    myTransform = &transform();
    if (PlayerSettings::reducedMotion()) {
        // Gentler: shown at its size at once, and rising at half the speed.
        _startScale = 1.0f;
        _speed *= 0.5f;
    }
    if (_onLoadClip) engine::AudioSource::playClipAtPoint(_onLoadClip, Vector3::zero());
    // Read before the scale is shrunk on the next line; the other way round the pop-up would never
    // grow to full size.
    _targetScale = transform().localScale();
    transform().setLocalScale(_targetScale * _startScale);
    if (auto* image = gameObject().getComponent<engine::Image>()) alpha = image->color.a;
    _mStartTime = engine::Time::time();
    started_ = true;
}

void ScoreTextureMovement::update() {
    float dt = engine::Time::deltaTime();
    const float age = engine::Time::time() - _mStartTime;
    if (_lifeTime > 0.0f && age >= _lifeTime) {
        engine::destroy(&gameObject());
        return;
    }
    if (age >= _appearDelay) {
        Vector3 scale = transform().localScale();
        Vector3 toTarget = _targetScale - scale;
        float step = _scaleSpeed * dt;
        float dist = toTarget.magnitude();
        // The last step lands exactly on the target, and a zero distance is never divided by. The
        // step is measured along the scale vector, so growing from 0 to (1, 1, 1) at speed 1 takes
        // about 1.73 s.
        scale = (dist <= step || dist == 0.0f) ? _targetScale : scale + toTarget / dist * step;
        transform().setLocalScale(scale);
        if ((scale - _targetScale).sqrMagnitude() < 1e-10f) {
            transform().setPosition(transform().position() + transform().up() * (_speed * dt));
            // Taken off per update, not per second: from 1 it reaches 0 after about 67 rising
            // updates.
            alpha -= 0.015f;
        }
    }
    if (auto* image = gameObject().getComponent<engine::Image>()) {
        float shown = alpha;
        // The lower of the two fades wins. With a life time of 1 s, the cap at age 0.9 is 0.5.
        if (_lifeTime > 0.0f) shown = std::min(shown, std::max(0.0f, (_lifeTime - age) / kFadeOut));
        image->color.a = shown;
    }
    if (transform().position().y > 1.2f) engine::destroy(&gameObject());
}

engine::Rect ScoreTextureMovement::pictureRect(int screenWidth, int screenHeight) {
    auto* image = gameObject().getComponent<engine::Image>();
    if (!image) return {};
    const Vector3 now = transform().localScale();
    // While it grows, the full scale is put in just for the measurement and the current one
    // restored below. Before start() the transform still has its full scale.
    if (started_) transform().setLocalScale(_targetScale);
    engine::Rect r = image->screenRect(screenWidth, screenHeight);
    transform().setLocalScale(now);
    return r;
}

float ScoreTextureMovement::riseLeft(int screenHeight) const {
    if (_lifeTime <= 0.0f) return 0.0f;
    // Counts the wait and the growth as rising time, so the result is an upper limit: speed 0.3
    // with 1 s left on a 1000 px screen gives 300 px.
    const float left = _lifeTime - (started_ ? engine::Time::time() - _mStartTime : 0.0f);
    return std::max(0.0f, _speed * left * static_cast<float>(screenHeight));
}

} // namespace gd
