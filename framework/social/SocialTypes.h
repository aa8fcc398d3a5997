// Registration of the social module's component types.
#pragma once

namespace gd {
// Registers share and LocalLeaderboard, and the remote types they read (the APIData asset
// kind). Idempotent.
void registerSocialTypes();
} // namespace gd
