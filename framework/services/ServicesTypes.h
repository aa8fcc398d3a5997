// Registration of the services' component types.
#pragma once

namespace gd {
// Registers VideoAddsScript, PauseOnAdds, StandInAds, LocalLeaderboard, DesktopInterfaceHandler
// GameOverRequests and FreeVideoButton, and the bridge types. Idempotent.
void registerServicesTypes();
} // namespace gd
