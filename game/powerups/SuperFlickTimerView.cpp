// The super flick's timer in the thumb's corner, with its label.
#include "game/powerups/SuperFlickTimerView.h"

#include <algorithm>
#include <cmath>

#include "engine/core/FieldCodec.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/strings/Strings.h"
#include "game/powerups/SuperFlickManager.h"
#include "game/session/StatusOfGame.h"

namespace gd {

using engine::Vector3;

// Lays the super flick's ring over the attempt icon with the label above it, and returns the ring
// to its layout placement once the bar stops displaying. It only reads CircularProgressBar, which
// does the counting, and StatusOfGame, which decides with it whether the label shows. The start
// method has to record the ring's placement before lateUpdate first moves it, as that record is
// what gets restored.
void SuperFlickTimerView::describe(engine::Describe<SuperFlickTimerView>& d) {
    d.field("_bar", &SuperFlickTimerView::_bar)
        .field("_ring", &SuperFlickTimerView::_ring)
        .field("_anchor", &SuperFlickTimerView::_anchor)
        .field("_label", &SuperFlickTimerView::_label)
        .field("_distance", &SuperFlickTimerView::_distance)
        .field("_size", &SuperFlickTimerView::_size);
}

int SuperFlickTimerView::secondsLeft() const {
    const CircularProgressBar* bar = _bar.get();
    if (!bar) return 0;
    // With 10 s in total, 3.2 s elapsed leaves 6.8 and shows 7. Subtracting 1e-4 keeps a rounding
    // error such as 7.00001 from showing as 8, and the max holds an overrun at 0.
    return static_cast<int>(std::ceil(std::max(0.0f, bar->_fTotalDuration - bar->mfCurrentDuration) - 1e-4f));
}

void SuperFlickTimerView::start() {
    if (engine::GameObject* ring = _ring.get()) {
        restPosition_ = ring->transform().localPosition();
        restRotation_ = ring->transform().localRotation();
        restScale_ = ring->transform().localScale();
    }
}

void SuperFlickTimerView::lateUpdate() {
    const CircularProgressBar* bar = _bar.get();
    const StatusOfGame* status = StatusOfGame::instance.get();
    // A pause hides the label but leaves the ring over the icon, since the ring depends on display
    // alone.
    const bool running = bar && bar->display && status && status->currentState() == RUNNING;
    engine::Text* label = _label.get();
    if (label) label->gameObject().setActive(running);
    if (!bar || !bar->display) {
        if (engine::GameObject* ring = _ring.get()) {
            ring->transform().setLocalPosition(restPosition_);
            ring->transform().setLocalRotation(restRotation_);
            ring->transform().setLocalScale(restScale_);
        }
        return;
    }
    engine::Camera* camera = engine::Camera::main();
    auto* icon = _anchor ? _anchor->getComponent<engine::Image>() : nullptr;
    if (!camera || !icon) return;
    const int W = engine::Screen::width(), H = engine::Screen::height();
    const engine::Rect place = icon->screenRect(W, H);
    if (place.empty()) return;
    const engine::Vector2 centre = place.center();
    if (engine::GameObject* ring = _ring.get()) {
        const engine::Ray ray = camera->screenPointToRay({centre.x, centre.y, 0});
        const Vector3 at = ray.origin + ray.direction * _distance;
        // Pixels per world unit there, across the screen.
        const float perUnit =
            camera->worldToScreenPoint(at + camera->transform().right()).x - camera->worldToScreenPoint(at).x;
        if (perUnit > 0) {
            // Converts pixels to world units by the icon's shorter side: 120 by 100 pixels at 80
            // pixels per unit and _size 1.15 gives 100 * 1.15 / 80 = 1.4375.
            const float side = std::min(place.width, place.height) * _size / perUnit;
            ring->transform().setPosition(at);
            ring->transform().setRotation(camera->transform().rotation());
            ring->transform().setLocalScale({side, side, 1});
        }
    }
    if (label && running) {
        // Set before the width is read below, so the clamp works with the current text.
        label->text = Strings::format("superflick.timer", {{"seconds", std::to_string(secondsLeft())}});
        // Just above the ring, centred on it as far as the safe area lets the whole text show.
        const float half = label->screenRect(W, H).width / 2 + 4.0f;
        const engine::ScreenInsets in = engine::Screen::safeArea();
        // On a screen 1000 pixels wide without insets, a half width of 90 moves a centre at 950 to
        // 910. The max keeps the upper bound from falling below the lower one, which std::clamp
        // does not allow, when the text is wider than the safe area.
        const float x =
            std::clamp(centre.x, in.left + half, std::max(in.left + half, static_cast<float>(W) - in.right - half));
        label->transform().setPosition({x / static_cast<float>(W),
                                        (place.y + place.height * (0.5f + _size / 2) + 4.0f) / static_cast<float>(H),
                                        0});
    }
}

} // namespace gd
