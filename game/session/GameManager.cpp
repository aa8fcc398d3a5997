// GameManager: publishes itself and grants a new installation its first super flick.
#include "game/session/GameManager.h"

#include "engine/core/FieldCodec.h"
#include "engine/prefs/Preferences.h"
#include "game/powerups/SuperFlickManager.h"

namespace gd {

void GameManager::describe(engine::Describe<GameManager>& d) { d.field("_ButtonClick", &GameManager::_ButtonClick); }

void GameManager::awake() {
    instance = engine::Ref<GameManager>(this);
    if (engine::Preferences::getInt("firstOpen", 0) == 0) {
        SuperFlickManager::setStock(1);
        engine::Preferences::setInt("firstOpen", 1);
    }
}

} // namespace gd
