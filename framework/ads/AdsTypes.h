// Registration of the ads module's component types.
#pragma once

namespace gd {
// Registers VideoAddsScript, PauseOnAdds, StandInAds, GameOverRequests, FreeVideoButton,
// LeaderboardButton, and the loading scene's LoadingSceneTest, LoadingOverlay and
// GameAdsHandler, and the host types. Idempotent.
void registerAdsTypes();
} // namespace gd
