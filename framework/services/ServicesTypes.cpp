// Registration of the services' component types.
#include "framework/services/ServicesTypes.h"

#include "framework/bridge/BridgeTypes.h"
#include "framework/services/DesktopInterfaceHandler.h"
#include "framework/services/GameOverRequests.h"
#include "framework/services/HostRequestButtons.h"
#include "framework/services/LocalLeaderboard.h"
#include "framework/services/PauseOnAdds.h"
#include "framework/services/QuitDialog.h"
#include "framework/services/StandInAds.h"
#include "framework/services/VideoAddsScript.h"

namespace gd {

// Fills the engine's registry with the service component types, each under a string name, after
// the bridge types have been registered.
void registerServicesTypes() {
    registerBridgeTypes();
    // The name is a separate string, not derived from the type, so renaming a class leaves its
    // registered name as it was. A new service component needs its own line here and its header
    // above.
    engine::Registry::add<VideoAddsScript>("VideoAddsScript");
    engine::Registry::add<PauseOnAdds>("PauseOnAdds");
    engine::Registry::add<StandInAds>("StandInAds");
    engine::Registry::add<LocalLeaderboard>("LocalLeaderboard");
    engine::Registry::add<QuitDialog>("QuitDialog");
    engine::Registry::add<DesktopInterfaceHandler>("DesktopInterfaceHandler");
    engine::Registry::add<GameOverRequests>("GameOverRequests");
    engine::Registry::add<FreeVideoButton>("FreeVideoButton");
    engine::Registry::add<LeaderboardButton>("LeaderboardButton");
}

} // namespace gd
