// SuperFlickTimerView: where the super flick's timer shows and what it says. While a super flick
// runs, the attempt icon it was started from is hidden; the timer's ring takes that place (in the
// corner where the player's thumb is, on every shape of screen), and a label beside it names what
// it counts and the seconds left ("SUPER FLICK 7 s"). The ring stays the timer's own renderer,
// placed in front of the camera on the ray through the icon's centre and as large as the icon on
// the screen. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"

namespace engine {
class GameObject;
class Text;
} // namespace engine

namespace gd {

class CircularProgressBar;

class SuperFlickTimerView final : public engine::Component {
public:
    static void describe(engine::Describe<SuperFlickTimerView>& d);

    engine::Ref<CircularProgressBar> _bar;
    engine::Ref<engine::GameObject> _ring;   // the ring's renderer object
    engine::Ref<engine::GameObject> _anchor; // the canvas item whose place it takes (the attempt icon)
    engine::Ref<engine::Text> _label;        // names the timer; shown while it runs
    float _distance = 8.0f;                  // world units in front of the camera
    float _size = 1.15f;                     // the ring's size as a share of the anchor's

    void start() override;
    void lateUpdate() override;

    // The seconds the label shows: the super flick's time left, rounded up.
    int secondsLeft() const;

private:
    // The ring's placement in the layout, where it goes back to while no super flick runs.
    engine::Vector3 restPosition_, restScale_{1, 1, 1};
    engine::Quaternion restRotation_;
};

} // namespace gd
