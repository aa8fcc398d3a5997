// The power-up usage counter.
#include "game/powerups/PowerUpsHandler.h"

#include "engine/core/FieldCodec.h"
#include "game/powerups/SuperFlickManager.h"

namespace gd {

// Publishes the component and copies the stored stock at start, then compares the counter with its
// limit on each update and hides the icons through SuperFlickManager.
void PowerUpsHandler::describe(engine::Describe<PowerUpsHandler>& d) {
    d.field("_superFlickManager", &PowerUpsHandler::_superFlickManager)
        .field("CountPowerUp", &PowerUpsHandler::CountPowerUp);
}

void PowerUpsHandler::start() {
    instance = engine::Ref<PowerUpsHandler>(this);
    CountPowerUp = 1;
    powerUps = SuperFlickManager::stock();
}

void PowerUpsHandler::update() {
    // The limit is exclusive: 4 leaves the icons alone, 5 hides them.
    if (CountPowerUp > 4 && _superFlickManager) _superFlickManager->DisableIcons();
}

} // namespace gd
