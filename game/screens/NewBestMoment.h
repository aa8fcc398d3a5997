// NewBestMoment: on the game-over screen, the "NEW BEST!" banner, shown with a fanfare and a
// pulse when the game just ended beat the best score kept before it, hidden otherwise. On an
// object with a canvas Text.
#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Registry.h"

namespace gd {

class NewBestMoment final : public engine::Component {
public:
    static void describe(engine::Describe<NewBestMoment>& d);

    std::shared_ptr<engine::AudioClip> _newBestClip; // played once when the banner shows
    float _popTime = 0.5f;                           // seconds (real time) of the banner's entry pop
    float _popScale = 2.0f;                          // its size at the start of the pop, relative to its resting size
    float _pulse = 0.06f;                            // then it breathes by this share of its size
    bool mbShown = false;                            // the best rose: the banner is up

    void start() override;
    void update() override;

private:
    int restingSize_ = 0;
    float age_ = 0.0f;
};

} // namespace gd
