// The double tap.
#include "game/powerups/TapForPowerUps.h"

#include "engine/core/FieldCodec.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "game/powerups/FlickOnPowerUp.h"
#include "game/powerups/PowerUpsHandler.h"
#include "game/powerups/SuperFlickManager.h"
#include "game/session/StatusOfGame.h"

namespace gd {

// Turns two quick, short taps into a super flick paid for from the stock. On each frame update
// notes where a press began, then passes a row of guards before it judges the release. The first
// accepted tap raises hold and schedules Waiting; a second one that finds hold still up spends one
// stock item and hands over to SuperFlickManager.
void TapForPowerUps::describe(engine::Describe<TapForPowerUps>& d) {
    d.field("_superFlickManager", &TapForPowerUps::_superFlickManager)
        .field("_maxTapMove", &TapForPowerUps::_maxTapMove)
        .method("Waiting", &TapForPowerUps::Waiting);
}

void TapForPowerUps::update() {
    // Every press is noted, so a tap is judged from its own press whatever the state was then.
    if (engine::Input::getMouseButtonDown(0)) {
        pressPosition_ = engine::Input::mousePosition();
        pressOnCanvas_ = engine::Canvas::pressTakenThisFrame();
    }
    SuperFlickManager* manager = _superFlickManager.get();
    if (!manager || !StatusOfGame::instance || StatusOfGame::instance->currentState() != RUNNING) return;
    if (manager->_powerUpFlick && manager->_powerUpFlick->enabled()) return;
    if (PowerUpsHandler::instance && PowerUpsHandler::instance->CountPowerUp > 5) return;
    if (!engine::Input::getMouseButtonUp(0) || pressOnCanvas_) return;
    // This is the straight-line distance: with the default 24, a drag of 20 across and 10 down
    // (about 22.4) is still a tap, while 20 and 20 (about 28.3) is not.
    if (engine::Vector3::distance(engine::Input::mousePosition(), pressPosition_) > _maxTapMove) return;
    if (hold && SuperFlickManager::stock() > 0) {
        SuperFlickManager::setStock(SuperFlickManager::stock() - 1);
        manager->EnablePowerUp();
        manager->DisableIcons();
        engine::Log::debug("DoubleClick Detected!!");
        // Makes a third quick tap the start of a new pair instead of spending another item.
        hold = false;
        return;
    }
    hold = true;
    invoke("Waiting", 0.2f);
}

void TapForPowerUps::Waiting() { hold = false; }

} // namespace gd
