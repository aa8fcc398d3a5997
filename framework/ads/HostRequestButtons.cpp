// The free-video and leaderboard presses.
#include "framework/ads/HostRequestButtons.h"

#include "engine/core/Log.h"
#include "framework/ads/VideoAddsScript.h"
#include "framework/host/ExternalInterfaceHandler.h"

namespace gd {

// Turns button presses into host requests. The free-video press goes through the scene's
// VideoAddsScript, because the answer has to come back there to be counted and rewarded. The
// leaderboard and achievements presses go straight to ExternalInterfaceHandler with an empty
// argument and no callback, so nothing here waits for their outcome.
void FreeVideoButton::describe(engine::Describe<FreeVideoButton>& d) {
    d.method("PlayFreeVideo", &FreeVideoButton::PlayFreeVideo);
}

void FreeVideoButton::PlayFreeVideo() {
    if (VideoAddsScript* video = VideoAddsScript::instance.get())
        video->PlayFreeVideo();
    else
        engine::Log::warning("FreeVideo: no VideoAddsScript in the scene; no video is played");
}

void LeaderboardButton::describe(engine::Describe<LeaderboardButton>& d) {
    d.method("ShowLeaderboard", &LeaderboardButton::ShowLeaderboard);
}

void LeaderboardButton::ShowLeaderboard() {
    ExternalInterfaceHandler::Instance()->SendRequest(eEXTERNAL_REQ_TYPE::Show_Score, "");
}

void AchievementsButton::describe(engine::Describe<AchievementsButton>& d) {
    d.method("ShowAchievements", &AchievementsButton::ShowAchievements);
}

void AchievementsButton::ShowAchievements() {
    ExternalInterfaceHandler::Instance()->SendRequest(eEXTERNAL_REQ_TYPE::Show_Achievement, "");
}

} // namespace gd
