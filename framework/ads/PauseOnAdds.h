// PauseOnAdds: pauses a running game and shows the pause screen when an ad takes over the
// screen (the ad layer calls PuaseOnAds on the current instance before it shows a card) and when
// the player leaves: the window loses focus or is minimised, or the application goes to the
// background. A countdown under way when the player leaves goes back to the pause screen, so the
// game never resumes while nobody is looking; coming back resumes nothing. The setting
// "pauseWhenAway" (true unless the program's --autoplay turns it off) switches the second part.
//
// Reads and pauses the loaded scene's game through GameSession.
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
    static inline engine::ContextRef<PauseOnAdds> instance;

    void awake() override { instance = this; }
    void PuaseOnAds();
    // The player left (paused true) or came back.
    void onApplicationPause(bool paused) override;
};

} // namespace gd
