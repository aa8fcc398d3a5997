// Pop-up motion: a 0.2 s pause, growth to the template's scale, then rise and per-frame fade.
#include "game/session/ScoreTextureMovement.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"

namespace gd {

using engine::Vector3;

void ScoreTextureMovement::describe(engine::Describe<ScoreTextureMovement>& d) {
    d.field("_speed", &ScoreTextureMovement::_speed)
        .field("_scaleSpeed", &ScoreTextureMovement::_scaleSpeed)
        .field("_onLoadClip", &ScoreTextureMovement::_onLoadClip);
}

void ScoreTextureMovement::start() {
    myTransform = &transform();
    if (_onLoadClip) engine::AudioSource::playClipAtPoint(_onLoadClip, Vector3::zero());
    _targetScale = transform().localScale();
    transform().setLocalScale(Vector3::zero());
    if (auto* image = gameObject().getComponent<engine::Image>()) alpha = image->color.a;
    _mStartTime = engine::Time::time();
}

void ScoreTextureMovement::update() {
    float dt = engine::Time::deltaTime();
    if (engine::Time::time() - _mStartTime >= 0.2f) {
        Vector3 scale = transform().localScale();
        Vector3 toTarget = _targetScale - scale;
        float step = _scaleSpeed * dt;
        float dist = toTarget.magnitude();
        scale = (dist <= step || dist == 0.0f) ? _targetScale : scale + toTarget / dist * step;
        transform().setLocalScale(scale);
        if ((scale - _targetScale).sqrMagnitude() < 1e-10f) {
            transform().setPosition(transform().position() + transform().up() * (_speed * dt));
            alpha -= 0.015f;
            if (auto* image = gameObject().getComponent<engine::Image>()) image->color.a = alpha;
        }
    }
    if (transform().position().y > 1.2f) engine::destroy(&gameObject());
}

} // namespace gd
