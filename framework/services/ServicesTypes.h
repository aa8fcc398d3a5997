// Registration of the services' component types.
#pragma once

namespace gd {
// Registers VideoAddsScript, PauseOnAdds, StandInAds, LocalLeaderboard, QuitDialog,
// DesktopInterfaceHandler, GameOverRequests, FreeVideoButton and LeaderboardButton, and the bridge types. Idempotent.
void registerServicesTypes();
} // namespace gd
