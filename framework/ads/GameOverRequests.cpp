// The game-over requests: score to the leaderboard, then a paced full-screen ad.
#include "framework/ads/GameOverRequests.h"

#include "engine/core/FieldCodec.h"
#include "engine/core/Log.h"
#include "framework/host/ExternalInterfaceHandler.h"
#include "framework/session/GameSession.h"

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

void GameOverRequests::start() {
    // The session emits, so it is alive whenever the listener runs; the connection goes with
    // this component.
    if (GameSession* session = GameSession::instance.get())
        gameOver_ = session->gameOver.connect([this, session] { onGameOver(*session); });
}

void GameOverRequests::onGameOver(const GameSession& session) {
    if (!isActiveAndEnabled()) return;
    if (std::optional<int> score = session.score())
        ExternalInterfaceHandler::Instance()->SendRequest(eEXTERNAL_REQ_TYPE::Send_Score, std::to_string(*score));
    // The game just ended has been counted already.
    if (session.gamesThisLaunch() <= 1)
        engine::Log::debug("no full-screen ad after the first game of the launch");
    else if (session.runningTime() < _minimumGameForAd)
        engine::Log::debug("no full-screen ad after a game of " + std::to_string(session.runningTime()) + " s");
    else
        invoke("RequestGameOverAd", _adDelay);
}

void GameOverRequests::RequestGameOverAd() {
    ExternalInterfaceHandler::Instance()->SendRequest(eEXTERNAL_REQ_TYPE::Show_FullScreen_Ads, "1");
}

} // namespace gd
