// The power-up button on the left-handed player's side.
#include "game/powerups/LeftHandedLayout.h"

#include "engine/core/GameObject.h"
#include "game/screens/ScreenDesignFit.h"
#include "game/session/PlayerSettings.h"

namespace gd {

void LeftHandedLayout::describe(engine::Describe<LeftHandedLayout>&) {}

void LeftHandedLayout::update() {
    if (auto* fit = gameObject().getComponent<ScreenDesignFit>()) fit->setMirrored(PlayerSettings::leftHanded());
}

} // namespace gd
