// MultiplierBadge: the score multiplier on the HUD ("x2", "x3", "x4") while it is above 1, just
// under the score plate. It pops when the multiplier rises, with a combo sound whose pitch
// climbs with the multiplier. On an object with a canvas Text; publishes itself as `instance`.
#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Registry.h"

namespace gd {

class MultiplierBadge final : public engine::Component {
public:
    static void describe(engine::Describe<MultiplierBadge>& d);

    static inline engine::ContextRef<MultiplierBadge> instance;
    std::shared_ptr<engine::AudioClip> _comboClip; // played at every rise, higher each step
    float _popScale = 1.6f;                        // size at the moment of a rise, relative to its resting size
    float _popTime = 0.3f;                         // seconds (real time) it takes to settle back
    float _plateShare = 0.5f;                      // font size as a share of the score plate's height

    // Playback rate of the combo sound for a multiplier: 1 at x2, three semitones up per step.
    static float comboPitch(int multiplier);

    void awake() override;
    void lateUpdate() override;

private:
    int shown_ = 1;        // the multiplier it last saw
    float popLeft_ = 0.0f; // seconds of the pop still to run
};

} // namespace gd
