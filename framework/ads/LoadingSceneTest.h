// LoadingSceneTest: the loading scene's behaviour. It hides the banner when it first runs, and
// LoadGamePlayIos either initialises the bridge and loads the game scene at once (the ad status
// is already recorded) or has GameAdsHandler read the ad status first.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"

namespace gd {

class LoadingSceneTest : public engine::Component {
public:
    static void describe(engine::Describe<LoadingSceneTest>& d);

    // ServerAddress::adStatus() (the setting "adStatusUrl", else the game's server) when the layout
    // leaves _GameLink empty.
    void awake() override;
    // Hides the banner, then runs LoadGamePlayIos once when _RunOnStart is set.
    void start() override;
    void LoadGamePlayIos();

    std::string _GameLink; // address of the remote ad-status document; empty: feature off
    bool _RunOnStart = true;
};

} // namespace gd
