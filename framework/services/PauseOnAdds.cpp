// Pausing the game for an ad.
#include "framework/services/PauseOnAdds.h"

#include "framework/gui/ScreenManager.h"
#include "game/session/StatusOfGame.h"

namespace gd {

// Acts only while the session's state is RUNNING: it calls the session's pause operation by name
// first, then loads the pause screen if a screen manager is bound.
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
