// The services that reach into the game session: the ad pause in each game state, an ad shown
// during play, and the game-over requests.
#include "engine/core/GameObject.h"
#include "framework/ads/GameOverRequests.h"
#include "framework/ads/PauseOnAdds.h"
#include "framework/ads/StandInAds.h"
#include "framework/gui/ScreenManager.h"
#include "framework/social/LocalLeaderboard.h"
#include "game/GameTypes.h"
#include "game/session/PlayStats.h"
#include "game/session/ScoreManager.h"
#include "game/session/StatusOfGame.h"
#include "tests/framework/ads/AdsFixture.h"
#include "tests/support/Fields.h"

namespace {

using T = gd::eEXTERNAL_REQ_TYPE;

// The base fixture's engine holds the three objects behind these raw pointers, so a test that
// calls newProcess() must not use them afterwards.
struct SessionTest : gdtest::ServicesFixture {
    gd::StatusOfGame* status = nullptr;
    gd::ScreenManager* screens = nullptr;
    gd::PauseOnAdds* pause = nullptr;
    void SetUp() override {
        // This comes first because it makes the engine that the objects below are created on.
        gdtest::ServicesFixture::SetUp();
        gd::registerGameTypes();
        status = engine->createGameObject("StatusOfGame")->addComponent<gd::StatusOfGame>();
        screens = engine->createGameObject("ScreenManager")->addComponent<gd::ScreenManager>();
        pause = engine->createGameObject("PauseOnAdds")->addComponent<gd::PauseOnAdds>();
        pause->_screenManager = screens;
        // One frame lets the new components start; the screen name is then cleared, so a test sees
        // only the screen that it caused itself.
        engine->step(0.02f);
        screens->mStrNextScreenToLoad.clear();
    }
};

TEST_F(SessionTest, PauseOnAdsPausesOnlyARunningGame) {
    // Only the RUNNING row changes anything. In the PAUSED row the state alone could not show a
    // second pause, so the empty screen name is what proves that nothing was asked for.
    struct Case {
        gd::_gameStates state;
        gd::_gameStates after;
        const char* screen;
    } cases[] = {{gd::RUNNING, gd::PAUSED, "PauseScreen"},
                 {gd::NOT_STARTED, gd::NOT_STARTED, ""},
                 {gd::PAUSED, gd::PAUSED, ""},
                 {gd::RESTART, gd::RESTART, ""},
                 {gd::GAMEOVER, gd::GAMEOVER, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        // The first row leaves "PauseScreen" behind, which would fail the later rows that expect
        // an empty name.
        screens->mStrNextScreenToLoad.clear();
        gdtest::field<gd::_gameStates>(*status, "_currentState") = c.state;
        pause->PuaseOnAds();
        EXPECT_EQ(status->currentState(), c.after);
        EXPECT_EQ(screens->mStrNextScreenToLoad, c.screen);
    }
}

TEST_F(SessionTest, AnAdShownDuringPlayPausesTheGameFirst) {
    gdtest::field<gd::_gameStates>(*status, "_currentState") = gd::RUNNING;
    handler().SendRequest(T::Show_DirectFullScreen_Ads, "1");
    EXPECT_EQ(status->currentState(), gd::PAUSED);
    EXPECT_EQ(screens->mStrNextScreenToLoad, "PauseScreen");
    // The first ad left the game paused. Without closing it and going back to RUNNING, the last
    // expectation would hold even if the video ad paused nothing.
    gd::StandInAds::Instance()->CloseFullScreen();
    gdtest::field<gd::_gameStates>(*status, "_currentState") = gd::RUNNING;
    handler().SendRequest(T::Show_Video_Ads, "1");
    EXPECT_EQ(status->currentState(), gd::PAUSED);
}

TEST_F(SessionTest, GameOverSendsTheScoreThenAPacedFullScreenAd) {
    auto* score = engine->createGameObject("ScoreManager")->addComponent<gd::ScoreManager>();
    engine->createGameObject("Requests")->addComponent<gd::GameOverRequests>();
    gdtest::field<gd::_gameStates>(*status, "_currentState") = gd::RUNNING;
    ctx.step(2, 0.02f);
    gdtest::field<std::int32_t>(*score, "_currentScore") = 1250;
    gdtest::field<float>(*status, "_runningTime") = 45.0f;
    // The game over raises this 1 to 2, and 45 seconds is over the 30 that the next test finds to
    // be enough, so this game earns an ad.
    gd::PlayStats::current().games = 1; // one game before this one, which is counted when it ends
    engine::LogCapture cap;
    status->OnGameOver();
    // After one frame the score has gone out but the ad has not; it must appear within the 1.2
    // seconds that follow.
    ctx.step(1, 0.02f);
    EXPECT_TRUE(cap.contains(".....Editor Mode....Send_Score 1250"));
    EXPECT_EQ(gd::LocalLeaderboard::entries().at(0).score, 1250);
    EXPECT_FALSE(gd::StandInAds::Instance()->isShowing());
    ctx.step(60, 0.02f); // 1.2 s
    EXPECT_TRUE(cap.contains(".....Editor Mode....Show_FullScreen_Ads 1"));
    EXPECT_TRUE(gd::StandInAds::Instance()->isShowing());
    ctx.step(10, 0.02f); // still over: asked once per game over
    status->OnGameOver();
    // The capture covers both OnGameOver() calls, so a count of 1 shows that the second call, made
    // while the game was already over, sent no second score.
    int asked = 0;
    for (auto& t : cap.texts()) asked += t == ".....Editor Mode....Send_Score 1250";
    EXPECT_EQ(asked, 1);
    // The statistics are not part of the engine, so they are reset here to keep this test's count
    // out of later tests.
    gd::PlayStats::current() = {};
}

TEST_F(SessionTest, NoFullScreenAdAfterTheFirstGameOfALaunchOrAShortGame) {
    // The rows vary one condition at a time: 120 seconds does not help a first game, and 29.9
    // against 30.0 seconds shows that the limit itself is included.
    struct Case {
        const char* name;
        int gamesEnded; // this one included
        float played;   // seconds
        bool ad;
    } cases[] = {{"first game, long", 1, 120.0f, false},
                 {"second game, short", 2, 29.9f, false},
                 {"second game, 30 s", 2, 30.0f, true},
                 {"fifth game, long", 5, 90.0f, true}};
    auto* score = engine->createGameObject("ScoreManager")->addComponent<gd::ScoreManager>();
    engine->createGameObject("Requests")->addComponent<gd::GameOverRequests>();
    gdtest::field<std::int32_t>(*score, "_currentScore") = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs a game over of its own, so the game runs again for two frames before it
        // ends.
        gdtest::field<gd::_gameStates>(*status, "_currentState") = gd::RUNNING;
        ctx.step(2, 0.02f);
        gdtest::field<float>(*status, "_runningTime") = c.played;
        gd::PlayStats::current().games = c.gamesEnded - 1; // the game over counts this one
        // A new capture for each row keeps the lines of earlier rows from satisfying this one.
        engine::LogCapture cap;
        status->OnGameOver();
        // 90 frames of 0.02 s make 1.8 s, longer than the 1.2 s in which the test above gets its
        // ad, so a missing ad was withheld and is not just late.
        ctx.step(90, 0.02f);
        EXPECT_TRUE(cap.contains(".....Editor Mode....Send_Score 300")) << "the score goes whatever the ad";
        EXPECT_EQ(c.ad, cap.contains(".....Editor Mode....Show_FullScreen_Ads 1"));
        // An ad left open would still be showing when the next row begins.
        gd::StandInAds::Instance()->CloseFullScreen();
    }
    gd::PlayStats::current() = {};
}

} // namespace
