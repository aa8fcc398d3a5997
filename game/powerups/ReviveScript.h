// The revive screen "Revive" (ReviveScript) and the rule that offers it (ReviveOffer). The
// screen offers a rewarded video for one more attempt and an immediately active super flick
// (its "FreeVideo" button asks the rewarded-video service, which calls VideoAddsChips when a
// video has been watched to the end); its back button resumes the game without one.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "framework/gui/GUIItemsManager.h"

namespace gd {

class SuperFlickManager;

// Screen item manager of the template "Revive". Leaving it, either way, shows the HUD and
// resumes the game. The back key on the settled screen does what its back button does.
class ReviveScript final : public GUIItemsManager {
public:
    static void describe(engine::Describe<ReviveScript>& d);

    engine::Ref<SuperFlickManager> _superFlickManager;

    // Init, the stock on its item "TextTelknsLeft" (looked up below this screen: the screen
    // sits under the canvas, so a path from the scene root would never find it), the
    // super-flick manager found at "PowerUpsManager/SuperFlick".
    void start() override;

    // The back button and the back key: the HUD "PauseButton" and the game resumed.
    void OnBackButton() override;
    // A rewarded video watched to the end: stock + 1 and a super flick in force (the
    // activation takes nothing from the stock), then the HUD and the game resumed.
    void VideoAddsChips();

private:
    void backToGame();
};

// Offers the revive screen once per game: when, during play with the HUD up, the eggs left
// fall to _eggsLeftToOffer while the stock is empty and no super flick is in force, the game
// is paused and the HUD replaced by "Revive". A restart (every egg back) makes the offer
// available again. Nothing changes at game over.
class ReviveOffer final : public engine::Component {
public:
    static void describe(engine::Describe<ReviveOffer>& d);

    engine::Ref<SuperFlickManager> _superFlickManager;
    std::int32_t _eggsLeftToOffer = 1;
    bool mbOfferedThisGame = false;

    void update() override;
};

} // namespace gd
