// Registers the power-ups' component types.
#include "game/powerups/PowerUpTypes.h"
#include "engine/core/Registry.h"
#include "game/powerups/FlickOnPowerUp.h"
#include "game/powerups/LeftHandedLayout.h"
#include "game/powerups/PowerUpsCreationManager.h"
#include "game/powerups/PowerUpsHandler.h"
#include "game/powerups/ReviveScript.h"
#include "game/powerups/SuperFlickManager.h"
#include "game/powerups/SuperFlickTimerView.h"
#include "game/powerups/TapForPowerUps.h"

namespace gd {

// Adds the power-ups' component types to the engine's registry, each under a string that matches
// its class name. Layouts find the types by these strings, so a changed spelling, even of an odd
// one such as PowerUpIconImanager, has to be changed in the layouts too.
void registerPowerUpTypes() {
    namespace Registry = engine::Registry;
    Registry::add<FlickOnPowerUp>("FlickOnPowerUp");
    Registry::add<SuperFlickManager>("SuperFlickManager");
    Registry::add<CircularProgressBar>("CircularProgressBar");
    Registry::add<SuperFlickTimerView>("SuperFlickTimerView");
    Registry::add<LeftHandedLayout>("LeftHandedLayout");
    Registry::add<PowerUpIconImanager>("PowerUpIconImanager");
    Registry::add<TapForPowerUps>("TapForPowerUps");
    Registry::add<PowerUpsHandler>("PowerUpsHandler");
    Registry::add<ReviveScript>("ReviveScript");
    Registry::add<ReviveOffer>("ReviveOffer");
    // This type and the three after it form the slow-motion chain: one creates the icon, one moves
    // it, one collects it and one runs the effect.
    Registry::add<PowerUpsCreationManager>("PowerUpsCreationManager");
    Registry::add<SlowMotionIcon>("SlowMotionIcon");
    Registry::add<PowerUpCollectControls>("PowerUpCollectControls");
    Registry::add<SlowMotionManager>("SlowMotionManager");
}

} // namespace gd
