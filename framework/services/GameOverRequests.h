// GameOverRequests: what the game asks of its host when a game ends: the final score for the
// leaderboard (Send_Score with the score in decimal), and a moment later a paced full-screen
// ad (Show_FullScreen_Ads with "1"). No ad is asked for after the first game of a launch, nor
// after a game shorter than _minimumGameForAd seconds of play: a player who has only just
// started, or lost quickly, goes straight on.
//
// Listens to the game-over event of the loaded scene's GameSession, which it joins when it
// starts; while it is inactive or disabled it lets a game over pass.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/core/Signal.h"

namespace gd {

class GameSession;

class GameOverRequests : public engine::Component {
public:
    static void describe(engine::Describe<GameOverRequests>& d);

    float _adDelay = 1.0f;           // seconds of game time after the game over
    float _minimumGameForAd = 30.0f; // seconds of play a game needs before an ad may follow it

    void start() override;
    void RequestGameOverAd();

private:
    void onGameOver(const GameSession& session);
    engine::Connection gameOver_;
};

} // namespace gd
