// The game-over requests: score to the leaderboard, then a paced full-screen ad.
#include "framework/ads/GameOverRequests.h"

#include "engine/core/Log.h"
#include "framework/host/ExternalInterfaceHandler.h"
#include "game/session/PlayStats.h"
#include "game/session/ScoreManager.h"
#include "game/session/StatusOfGame.h"

namespace gd {

// Watches the game state every frame and acts once when it becomes GAMEOVER. The score goes out at
// once; the ad request follows after _adDelay, if enough games were played and the last one ran
// long enough. The delayed call finds RequestGameOverAd by its name, which must match the one
// registered here.
void GameOverRequests::describe(engine::Describe<GameOverRequests>& d) {
    d.field("_adDelay", &GameOverRequests::_adDelay)
        .field("_minimumGameForAd", &GameOverRequests::_minimumGameForAd)
        .method("RequestGameOverAd", &GameOverRequests::RequestGameOverAd);
}

void GameOverRequests::update() {
    StatusOfGame* status = StatusOfGame::instance.get();
    // A missing status counts as not over, which also guarantees that status is set inside the
    // block below.
    bool over = status && status->_currentState == GAMEOVER;
    if (over && !wasOver_) {
        // Without a score manager no score is sent, but the ad checks still run.
        if (ScoreManager* score = ScoreManager::instance.get())
            ExternalInterfaceHandler::Instance()->SendRequest(eEXTERNAL_REQ_TYPE::Send_Score,
                                                              std::to_string(score->_currentScore));
        // The game just ended has been counted already.
        if (PlayStats::games <= 1)
            engine::Log::debug("no full-screen ad after the first game of the launch");
        else if (status->_runningTime < _minimumGameForAd)
            engine::Log::debug("no full-screen ad after a game of " + std::to_string(status->_runningTime) + " s");
        else
            invoke("RequestGameOverAd", _adDelay);
    }
    // Stored every frame, so leaving GAMEOVER arms the next request.
    wasOver_ = over;
}

void GameOverRequests::RequestGameOverAd() {
    ExternalInterfaceHandler::Instance()->SendRequest(eEXTERNAL_REQ_TYPE::Show_FullScreen_Ads, "1");
}

} // namespace gd
