// The new-best banner of the game-over screen.
#include "game/screens/NewBestMoment.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Text.h"
#include "game/session/ScoreManager.h"

namespace gd {

void NewBestMoment::describe(engine::Describe<NewBestMoment>& d) {
    d.field("_newBestClip", &NewBestMoment::_newBestClip)
        .field("_popTime", &NewBestMoment::_popTime)
        .field("_popScale", &NewBestMoment::_popScale)
        .field("_pulse", &NewBestMoment::_pulse);
}

void NewBestMoment::start() {
    auto* text = gameObject().getComponent<engine::Text>();
    if (!text) return;
    restingSize_ = text->fontSize;
    // The score manager still holds the best as it stood when this game began.
    const ScoreManager* score = ScoreManager::instance.get();
    mbShown = score && score->GetScore() > 0 && score->GetScore() > score->bestScore();
    text->setEnabled(mbShown);
    if (!mbShown) return;
    engine::Log::debug("New best score " + std::to_string(score->GetScore()));
    if (_newBestClip) engine::AudioSource::playClipAtPoint(_newBestClip, engine::Vector3::zero());
}

void NewBestMoment::update() {
    auto* text = gameObject().getComponent<engine::Text>();
    if (!text) return;
    // The screen's entry animation shows its items: the banner stays as the score decided.
    text->setEnabled(mbShown);
    if (!mbShown) return;
    age_ += engine::Time::unscaledDeltaTime();
    float size = 1.0f;
    if (age_ < _popTime && _popTime > 0.0f) {
        const float t = age_ / _popTime;
        size = 1.0f + (_popScale - 1.0f) * (1.0f - t) * (1.0f - t);
    } else {
        size = 1.0f + _pulse * std::sin(6.2831853f * 1.2f * (age_ - _popTime));
    }
    text->fontSize = std::max(1, static_cast<int>(std::lround(static_cast<float>(restingSize_) * size)));
}

} // namespace gd
