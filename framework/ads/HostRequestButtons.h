// Screen buttons that make host requests. FreeVideoButton: the revive screen's "FreeVideo"
// press; it asks the scene's VideoAddsScript for a rewarded video (Show_Video_Ads with "1",
// answered into UpdateRecievedStatus), whose reward reaches the revive screen's VideoAddsChips.
// LeaderboardButton: the leaderboard press, Show_Score (the local best-scores card on the
// desktop, the game service's leaderboards on Android). AchievementsButton: the achievements
// press, Show_Achievement (the local achievements card on the desktop, the game service's
// achievements on Android). Bind a Button's click to the method.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Registry.h"

namespace gd {

class FreeVideoButton : public engine::Component {
public:
    static void describe(engine::Describe<FreeVideoButton>& d);
    // Logged and skipped when the scene has no VideoAddsScript.
    void PlayFreeVideo();
};

class LeaderboardButton : public engine::Component {
public:
    static void describe(engine::Describe<LeaderboardButton>& d);
    void ShowLeaderboard();
};

class AchievementsButton : public engine::Component {
public:
    static void describe(engine::Describe<AchievementsButton>& d);
    void ShowAchievements();
};

} // namespace gd
