// Pausing the game for an ad.
#include "framework/ads/PauseOnAdds.h"

#include "engine/core/FieldCodec.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "framework/gui/GUIItemsManager.h"
#include "framework/gui/ScreenManager.h"
#include "framework/session/GameSession.h"

namespace gd {

// Pauses the loaded scene's game and brings up the pause screen, either when an ad asks for it or
// when the player leaves. Both routes end in the same screen, and a game that is not running is
// left alone, except that a countdown is sent back to the pause screen.
void PauseOnAdds::describe(engine::Describe<PauseOnAdds>& d) {
    d.field("_screenManager", &PauseOnAdds::_screenManager).method("PuaseOnAds", &PauseOnAdds::PuaseOnAds);
}

void PauseOnAdds::PuaseOnAds() {
    GameSession* session = GameSession::instance.get();
    // Without a running game there is nothing to pause, and the current screen stays as it is.
    if (!session || !session->running()) return;
    session->pause();
    if (_screenManager) _screenManager->LoadScreen("PauseScreen");
}

void PauseOnAdds::onApplicationPause(bool paused) {
    if (!paused || !engine::Settings::getBool("pauseWhenAway", true)) return;
    GameSession* session = GameSession::instance.get();
    if (!session) return;
    if (session->running()) {
        engine::Log::debug("the player left: the game pauses");
        PuaseOnAds();
        return;
    }
    // The countdown screens ("CounterScreen3" .. "CounterScreenGo") resume the game when they end.
    GUIItemsManager* shown = _screenManager ? _screenManager->mcurGUIItemsManager.get() : nullptr;
    // rfind with position 0 is a prefix test, so "CounterScreen3" matches and "PauseScreen" does
    // not.
    if (session->paused() && shown && shown->gameObject().name().rfind("CounterScreen", 0) == 0) {
        engine::Log::debug("the player left during the countdown: back to the pause screen");
        _screenManager->LoadScreen("PauseScreen");
    }
}

} // namespace gd
