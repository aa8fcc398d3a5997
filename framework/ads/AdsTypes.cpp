// Registration of the ads module's component types.
#include "framework/ads/AdsTypes.h"

#include "framework/ads/GameAdsHandler.h"
#include "framework/ads/GameOverRequests.h"
#include "framework/ads/HostRequestButtons.h"
#include "framework/ads/LoadingOverlay.h"
#include "framework/ads/LoadingSceneTest.h"
#include "framework/ads/PauseOnAdds.h"
#include "framework/ads/StandInAds.h"
#include "framework/ads/VideoAddsScript.h"
#include "framework/host/HostTypes.h"

namespace gd {

// Makes the ad module's components known to the engine's registry under their string names. The
// host module's types are registered first, through their own function. Each string equals the
// class name used in the code, so renaming a class here means deciding whether the string changes
// too, since anything that looks a component up by name depends on it.
void registerAdsTypes() {
    registerHostTypes();
    engine::Registry::add<VideoAddsScript>("VideoAddsScript");
    engine::Registry::add<PauseOnAdds>("PauseOnAdds");
    engine::Registry::add<StandInAds>("StandInAds");
    engine::Registry::add<GameOverRequests>("GameOverRequests");
    engine::Registry::add<FreeVideoButton>("FreeVideoButton");
    engine::Registry::add<LeaderboardButton>("LeaderboardButton");
    engine::Registry::add<AchievementsButton>("AchievementsButton");
    engine::Registry::add<LoadingSceneTest>("LoadingSceneTest");
    engine::Registry::add<LoadingOverlay>("LoadingOverlay");
    engine::Registry::add<GameAdsHandler>("GameAdsHandler");
}

} // namespace gd
