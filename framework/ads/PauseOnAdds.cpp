// Pausing the game for an ad.
#include "framework/ads/PauseOnAdds.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "framework/gui/GUIItemsManager.h"
#include "framework/gui/ScreenManager.h"
#include "game/session/StatusOfGame.h"

namespace gd {

// Pauses a RUNNING game and shows "PauseScreen" for an ad or when the player leaves; both ways go
// through PuaseOnAds, and onApplicationPause handles the countdown itself because the state is
// still PAUSED then and PuaseOnAds would return at once.
void PauseOnAdds::describe(engine::Describe<PauseOnAdds>& d) {
    d.field("_screenManager", &PauseOnAdds::_screenManager).method("PuaseOnAds", &PauseOnAdds::PuaseOnAds);
}

void PauseOnAdds::PuaseOnAds() {
    StatusOfGame* status = StatusOfGame::instance.get();
    if (!status || status->_currentState != RUNNING) return;
    status->callMethod("OnGamePause");
    if (_screenManager) _screenManager->LoadScreen("PauseScreen");
}

} // namespace gd

namespace gd {

void PauseOnAdds::onApplicationPause(bool paused) {
    if (!paused || !engine::Settings::getBool("pauseWhenAway", true)) return;
    StatusOfGame* status = StatusOfGame::instance.get();
    if (!status) return;
    if (status->_currentState == RUNNING) {
        engine::Log::debug("the player left: the game pauses");
        PuaseOnAds();
        return;
    }
    // The countdown screens ("CounterScreen3" .. "CounterScreenGo") resume the game when they end.
    GUIItemsManager* shown = _screenManager ? _screenManager->mcurGUIItemsManager.get() : nullptr;
    // A match at position 0 makes this a prefix test: "CounterScreen3" passes, "PauseScreen" does
    // not, so a game already waiting on its pause screen is left as it is.
    if (status->_currentState == PAUSED && shown && shown->gameObject().name().rfind("CounterScreen", 0) == 0) {
        engine::Log::debug("the player left during the countdown: back to the pause screen");
        _screenManager->LoadScreen("PauseScreen");
    }
}

} // namespace gd
