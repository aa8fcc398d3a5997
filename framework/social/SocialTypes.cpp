// Registration of the social module's component types.
#include "framework/social/SocialTypes.h"

#include "engine/core/Registry.h"
#include "framework/remote/RemoteTypes.h"
#include "framework/social/Achievements.h"
#include "framework/social/LocalLeaderboard.h"
#include "framework/social/NamePrompt.h"
#include "framework/social/Share.h"

namespace gd {

// Adds the four social components to the engine's registry under the names given as strings, after
// the remote types, which include the asset kind that share's apiData field points to.
void registerSocialTypes() {
    registerRemoteTypes();
    engine::Registry::add<LocalLeaderboard>("LocalLeaderboard");
    engine::Registry::add<NamePrompt>("NamePrompt");
    engine::Registry::add<AchievementsCard>("AchievementsCard");
    engine::Registry::add<share>("share");
}

} // namespace gd
