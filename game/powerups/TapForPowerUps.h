// TapForPowerUps: a double tap starts a super flick with an attempt from the stock.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Registry.h"

namespace gd {

class SuperFlickManager;

// Two taps whose releases come within 0.2 s start a super flick, while the game is RUNNING, no
// super flick is in force, the usage counter allows it and the stock is above 0; the super
// flick takes one attempt from the stock, as the icon does. A tap is a press and release that
// did not begin on a canvas element and moved at most _maxTapMove pixels, so the ends of flick
// swipes and button presses never count.
class TapForPowerUps final : public engine::Component {
public:
    static void describe(engine::Describe<TapForPowerUps>& d);

    bool hold = false; // a tap was released less than 0.2 s ago
    engine::Ref<SuperFlickManager> _superFlickManager;
    float _maxTapMove = 24.0f; // pixels between press and release

    void update() override;
    // Invoked 0.2 s after each tap: clears hold.
    void Waiting();

private:
    engine::Vector3 pressPosition_;
    bool pressOnCanvas_ = false;
};

} // namespace gd
