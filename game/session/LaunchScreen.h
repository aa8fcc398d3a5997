// LaunchScreen: the short launch scene's only behaviour; it moves on to the game scene.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Registry.h"

namespace gd {

class LaunchScreen : public engine::Component {
public:
    static void describe(engine::Describe<LaunchScreen>& d);

    void start() override;
    // Loads the game scene (build index 1).
    void LoadGameScene();
};

} // namespace gd
