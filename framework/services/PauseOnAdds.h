// PauseOnAdds: pauses a running game and shows the pause screen when an ad takes over the
// screen. The ad layer calls PuaseOnAds on the current instance before it shows a card.
//
// Reaches into the game session: StatusOfGame's instance and state (read from its header) and
// its "OnGamePause" operation (called by registered name, so this library does not link the game).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Registry.h"

namespace gd {

class ScreenManager;

class PauseOnAdds : public engine::Component {
public:
    static void describe(engine::Describe<PauseOnAdds>& d);

    engine::Ref<ScreenManager> _screenManager;
    // The instance of the loaded game scene, if any.
    static inline engine::Ref<PauseOnAdds> current;

    void awake() override { current = this; }
    void PuaseOnAds();
};

} // namespace gd
