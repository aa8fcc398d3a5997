// The multiplier badge: shown while a game runs with a multiplier above 1, placed under the
// HUD's score plate as it stands on the screen now.
#include "game/session/MultiplierBadge.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Screen.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/screens/MyInGameElements.h"
#include "game/session/ScoreManager.h"
#include "game/session/StatusOfGame.h"

namespace gd {

// Rebuilds the multiplier text every late update from ScoreManager, StatusOfGame and the HUD,
// keeping only the last multiplier seen and the time left of the pop. A rise restarts the pop and
// plays the combo clip; the text is then sized and placed from the score plate's current
// rectangle. Without a score, a status or a plate the text is switched off, so those objects may
// appear in any order.
void MultiplierBadge::describe(engine::Describe<MultiplierBadge>& d) {
    d.field("_comboClip", &MultiplierBadge::_comboClip)
        .field("_popScale", &MultiplierBadge::_popScale)
        .field("_popTime", &MultiplierBadge::_popTime)
        .field("_plateShare", &MultiplierBadge::_plateShare);
}

// Three semitones are a quarter of an octave: x2 gives 1, x3 about 1.19, x4 about 1.41. Lower
// multipliers are held at 1.
float MultiplierBadge::comboPitch(int multiplier) {
    return std::pow(2.0f, static_cast<float>(std::max(0, multiplier - 2)) * 3.0f / 12.0f);
}

void MultiplierBadge::awake() { instance = engine::Ref<MultiplierBadge>(this); }

void MultiplierBadge::lateUpdate() {
    auto* text = gameObject().getComponent<engine::Text>();
    if (!text) return;
    const ScoreManager* score = ScoreManager::instance.get();
    const StatusOfGame* status = StatusOfGame::instance.get();
    const int m = score ? score->scoreMultiplier() : 1;
    if (m > shown_) {
        popLeft_ = _popTime;
        if (_comboClip)
            if (engine::AudioSource* s = engine::AudioSource::playClipAtPoint(_comboClip, engine::Vector3::zero()))
                s->setPitch(comboPitch(m));
    }
    // Stored on falls too, so the climb after a reset to 1 pops and sounds again.
    shown_ = m;
    popLeft_ = std::max(0.0f, popLeft_ - engine::Time::unscaledDeltaTime());

    // Under the score plate (the score text's parent picture), left-aligned with it.
    MyInGameElements* hud = MyInGameElements::instance.get();
    const engine::Text* scoreText = hud ? hud->_ScoreText.get() : nullptr;
    engine::Rect plate;
    if (scoreText) {
        const engine::Transform* parent = scoreText->transform().parent();
        const auto* image = parent ? parent->gameObject().getComponent<engine::Image>() : nullptr;
        plate = image && image->isShown() ? image->screenRect() : scoreText->screenRect();
    }
    const bool visible = m > 1 && status && status->currentState() == RUNNING && !plate.empty();
    text->setEnabled(visible);
    if (!visible) return;
    const float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
    // Falls linearly to 1: with the defaults 1.6 at the rise and 1.3 when 0.15 s are left. A
    // _popTime of 0 skips the division and the pop.
    const float pop = 1.0f + (_popScale - 1.0f) * (_popTime > 0.0f ? popLeft_ / _popTime : 0.0f);
    text->text = "x" + std::to_string(m);
    text->anchor = engine::TextAnchor::UpperLeft;
    text->fontSize = std::max(8, static_cast<int>(std::lround(plate.height * _plateShare * pop)));
    const float gap = plate.height * 0.1f;
    // The plate's y is its lower edge, so subtracting the gap hangs the text below it; dividing by
    // the screen size turns pixels into the 0 to 1 position.
    transform().setPosition({(plate.x + gap) / w, (plate.y - gap) / h, 0.0f});
}

} // namespace gd
