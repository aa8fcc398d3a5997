// GameOverRequests: what the game asks of its host when a game ends: the final score for the
// leaderboard (Send_Score with the score in decimal), and a moment later a paced full-screen
// ad (Show_FullScreen_Ads with "1").
//
// Reads the game session from its headers: StatusOfGame's instance and state, ScoreManager's
// instance and current score.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Registry.h"

namespace gd {

class GameOverRequests : public engine::Component {
public:
    static void describe(engine::Describe<GameOverRequests>& d);

    float _adDelay = 1.0f; // seconds of game time after the game over

    void update() override;
    void RequestGameOverAd();

private:
    bool wasOver_ = false;
};

} // namespace gd
