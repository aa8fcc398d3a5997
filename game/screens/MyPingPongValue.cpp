// MyPingPongValue: the opacity step toward the current end and the turn at each end.
#include "game/screens/MyPingPongValue.h"

#include <cmath>

#include "engine/core/FieldCodec.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/ui/Image.h"

namespace gd {

// Moves the image's alpha one step per frame toward targetAlpha and swaps the target at either
// end.
void MyPingPongValue::describe(engine::Describe<MyPingPongValue>& d) {
    d.field("changeSpeed", &MyPingPongValue::changeSpeed)
        .field("minAlpha", &MyPingPongValue::minAlpha)
        .field("maxAlpha", &MyPingPongValue::maxAlpha)
        .field("targetAlpha", &MyPingPongValue::targetAlpha);
}

void MyPingPongValue::start() { targetAlpha = maxAlpha; }

void MyPingPongValue::update() {
    auto* image = gameObject().getComponent<engine::Image>();
    if (!image) return;
    const float a = image->color.a;
    // The turn is decided before the step, so an end value stays for one frame and the next update
    // leaves it.
    if (engine::approximately(a, minAlpha))
        targetAlpha = maxAlpha;
    else if (engine::approximately(a, maxAlpha))
        targetAlpha = minAlpha;
    float next;
    // The last step lands exactly on the end, which the tests above rely on: from 0.9 toward 1
    // with changeSpeed 0.25 the result is 1, not 1.15.
    if (std::fabs(targetAlpha - a) <= changeSpeed)
        next = targetAlpha;
    else
        next = targetAlpha >= a ? a + changeSpeed : a - changeSpeed;
    image->color.a = next;
}

} // namespace gd
