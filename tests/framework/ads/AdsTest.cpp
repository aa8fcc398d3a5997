// The desktop services: ISO times, the free video's daily cycle and reward, the stand-in ads
// and their closed count, the desktop request interface, the local leaderboard, and the
// game-over requests and the ad pause over a stand-in game session.
#include <optional>

#include "engine/core/GameObject.h"
#include "framework/ads/GameOverRequests.h"
#include "framework/ads/PauseOnAdds.h"
#include "framework/ads/StandInAds.h"
#include "framework/ads/VideoAddsScript.h"
#include "framework/gui/GUIItem.h"
#include "framework/gui/ScreenManager.h"
#include "framework/remote/IsoTime.h"
#include "framework/session/GameSession.h"
#include "framework/social/LocalLeaderboard.h"
#include "tests/framework/ads/AdsFixture.h"

namespace {

using T = gd::eEXTERNAL_REQ_TYPE;
using namespace std::chrono_literals;

// Drives the desktop services through their public calls and checks what they leave behind: stored
// preferences, log lines, visible cards and answers passed to call-backs. Two kinds of time are
// kept apart. The wall clock reads the fixture's now and moves when a test changes it, while
// ctx.step(n) runs n frames of 0.25 s for ad countdowns and delays. Requests go in through
// handler().SendRequest, and an answer may come within the call or some frames later. Stored
// values have to be written before the component that reads them starts, and newProcess() gives a
// test a fresh engine.
TEST(IsoTime, RoundTripsAndRejectsEverythingElse) {
    // The seconds are 20445 whole days plus 21446, and 21446 s is 5 h 57 min 26 s.
    auto t = engine::Clock::TimePoint{} + std::chrono::seconds(1766469446);
    EXPECT_EQ(gd::toIso8601(t), "2025-12-23T05:57:26Z");
    EXPECT_EQ(gd::parseIso8601("2025-12-23T05:57:26Z"), t);
    // Beside malformed text, the list holds strings of the right shape that still cannot be
    // accepted: 30 February, second 60, and years such as 2263 that lie past what the clock can
    // hold. The trailing space shows that the whole string has to match.
    for (const char* bad :
         {"", "12/23/2025 5:57:26 AM", "2025-12-23 05:57:26", "2025-13-01T00:00:00Z", "2025-02-30T00:00:00Z",
          "2025-12-23T25:00:00Z", "2025-12-23T05:57:26", "2025-12-23T05:57:26Z ", "9999-99-99T99:99:99Z",
          "9999-12-31T23:59:59Z", "2263-01-01T00:00:00Z", "-001-01-01T00:00:00Z", "2025-00-10T00:00:00Z",
          "2025-12-00T00:00:00Z", "2025-12-23T05:60:00Z", "2025-12-23T05:57:60Z"})
        EXPECT_FALSE(gd::parseIso8601(bad)) << bad;
}

// --- The free rewarded video ---

// The revive screen as far as the video needs it: "Revive(Clone)" with VideoAddsChips and its
// button "FreeVideo".
struct FakeRevive : engine::Component {
    static inline int chips = 0;
    void VideoAddsChips() { ++chips; }
    static void describe(engine::Describe<FakeRevive>& d) { d.method("VideoAddsChips", &FakeRevive::VideoAddsChips); }
};

struct VideoTest : gdtest::ServicesFixture {
    gd::VideoAddsScript* video = nullptr;
    void SetUp() override {
        gdtest::ServicesFixture::SetUp();
        engine::Registry::add<FakeRevive>("ServicesTestFakeRevive");
        engine::Registry::add<gd::GUIItemButton>("GUIItemButton");
        FakeRevive::chips = 0;
    }
    // The frame after creation lets the script start and read the stored preferences, so a test
    // has to write them before calling this. It leaves now untouched.
    void startVideoScript() {
        video = engine->createGameObject("VideoAds")->addComponent<gd::VideoAddsScript>();
        engine->step(0.02f);
    }
    // Makes the button a child of the revive object and starts it disabled, so a test can tell
    // whether the script enabled it. For a reset at the start to reach it, it has to exist before
    // startVideoScript().
    gd::GUIItemButton* openRevive() {
        engine::GameObject* revive = engine->createGameObject("Revive(Clone)");
        revive->addComponent<FakeRevive>();
        engine::GameObject* button = engine->createGameObject("FreeVideo");
        button->transform().setParent(&revive->transform(), false);
        auto* b = button->addComponent<gd::GUIItemButton>();
        b->mbDisabled = true;
        return b;
    }
};

TEST_F(VideoTest, FirstStartSetsTheResetTimeADayAheadAndCountsDownFrom235959) {
    startVideoScript();
    EXPECT_EQ(gd::VideoAddsScript::instance.get(), video);
    EXPECT_EQ(engine::Preferences::getString("FirstTime1"), "false");
    EXPECT_EQ(engine::Preferences::getString("VideoAdsTime"), gd::toIso8601(now + 24h));
    // The stored time has whole seconds while now ends in .25, so 23:59:59.75 remain and the timer
    // cuts the fraction off.
    EXPECT_EQ(video->Timer, "23:59:59");
    now += 5h + 3min + 9s;
    engine->step(0.02f);
    EXPECT_EQ(video->Timer, "18:56:50"); // 23:59:59.75 - 5:03:09
}

TEST_F(VideoTest, StartMoreThanADayAfterTheStoredTimeResetsAtOnce) {
    engine::Preferences::setString("FirstTime1", "false");
    engine::Preferences::setString("VideoAdsTime", gd::toIso8601(now - 26h));
    engine::Preferences::setInt("PressCount", 3);
    gd::GUIItemButton* freeVideo = openRevive();
    startVideoScript();
    EXPECT_EQ(video->i, 0);
    EXPECT_EQ(engine::Preferences::getInt("PressCount"), 0);
    EXPECT_EQ(video->Timer, "00:00:00");
    EXPECT_EQ(engine::Preferences::getString("VideoAdsTime"), gd::toIso8601(now + 24h));
    EXPECT_FALSE(freeVideo->mbDisabled);
}

TEST_F(VideoTest, StoredTimeThatDoesNotReadBackIsDueNowRewrittenAndLoggedOnce) {
    engine::Preferences::setString("FirstTime1", "false");
    engine::Preferences::setString("VideoAdsTime", "12/23/2026 5:57:26 AM");
    engine::Preferences::setInt("PressCount", 2);
    engine::LogCapture cap;
    startVideoScript();
    for (int i = 0; i < 5; ++i) engine->step(0.02f); // the frame step goes on
    EXPECT_EQ(engine::Preferences::getInt("PressCount"), 0);
    EXPECT_EQ(engine::Preferences::getString("VideoAdsTime"), gd::toIso8601(now + 24h));
    int warnings = 0;
    for (auto& t : cap.texts()) warnings += t.find("is not an ISO 8601 time") != std::string::npos;
    // Six frames ran but one warning is expected: the first rewrites the store with a time that
    // reads back, so later frames find nothing to warn about.
    EXPECT_EQ(warnings, 1);
}

// A clock past the years a reset time can hold: the reset time it writes does not read back
// either, yet the free video is reset and warned about once, not at every frame.
TEST_F(VideoTest, AClockBeyondTheStorableYearsResetsOnceNotEveryFrame) {
    engine::Preferences::setString("FirstTime1", "false");
    engine::Preferences::setString("VideoAdsTime", "not a time");
    engine::Preferences::setInt("PressCount", 2);
    // About 2225: past the readable years, within what the clock holds (to 2262).
    now = engine::Clock::TimePoint(std::chrono::hours(24 * 365 * 255));
    engine::LogCapture cap;
    startVideoScript();
    EXPECT_EQ(engine::Preferences::getInt("PressCount"), 0);
    // Counts a video after the reset. Another reset in one of the 30 frames below would set the
    // count back to 0, so a count still at 1 shows that none happened.
    video->VideoBtnClicked();
    const std::string stored = engine::Preferences::getString("VideoAdsTime");
    for (int i = 0; i < 30; ++i) engine->step(0.02f);
    EXPECT_EQ(engine::Preferences::getInt("PressCount"), 1) << "the watched video stays counted";
    EXPECT_EQ(engine::Preferences::getString("VideoAdsTime"), stored) << "not rewritten";
    int warnings = 0;
    for (auto& t : cap.texts()) warnings += t.find("is not an ISO 8601 time") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

// Stored reset times that must not hold the free video back: each is taken as due now.
TEST_F(VideoTest, StoredTimeFarAheadOrOutOfRangeIsDueNow) {
    // In the first case one second beyond a day is already too far, while the check after the loop
    // accepts a day exactly. The others lie years ahead or are no valid date.
    const std::string cases[] = {gd::toIso8601(now + 24h + 1s), gd::toIso8601(now + 24h * 3650),
                                 "9999-99-99T99:99:99Z",        "2999-12-31T23:59:59Z",
                                 "0000-00-00T00:00:00Z",        "-999-12-31T23:59:59Z"};
    for (const std::string& stored : cases) {
        engine::Preferences::setString("FirstTime1", "false");
        engine::Preferences::setString("VideoAdsTime", stored);
        engine::Preferences::setInt("PressCount", 4);
        startVideoScript();
        EXPECT_EQ(engine::Preferences::getInt("PressCount"), 0) << stored;
        EXPECT_EQ(engine::Preferences::getString("VideoAdsTime"), gd::toIso8601(now + 24h)) << stored;
        engine::destroy(&video->gameObject());
        engine->step(0.02f);
    }
    // A day ahead exactly is the normal countdown.
    engine::Preferences::setString("VideoAdsTime", gd::toIso8601(now + 24h));
    engine::Preferences::setInt("PressCount", 4);
    startVideoScript();
    EXPECT_EQ(engine::Preferences::getInt("PressCount"), 4);
}

TEST_F(VideoTest, OnlyAWatchedVideoWithTextOneCountsAndRewards) {
    startVideoScript();
    openRevive();
    // The first case is the rewarded one, and each of the others changes a single field of it: the
    // text, the status or the request type.
    struct Case {
        T type;
        const char* id;
        const char* status;
        int rewards;
    } cases[] = {{T::Show_Video_Ads, "1", "true", 1},
                 {T::Show_Video_Ads, "2", "true", 0},
                 {T::Show_Video_Ads, "1", "false", 0},
                 {T::Show_Score, "1", "true", 0}};
    int expectedCount = 0;
    for (const Case& c : cases) {
        FakeRevive::chips = 0;
        video->UpdateRecievedStatus(c.type, c.id, c.status);
        // The stored count runs on over the cases and stays at 1 after the first, while chips is
        // cleared each time to show the reward of one case alone.
        expectedCount += c.rewards;
        EXPECT_EQ(FakeRevive::chips, c.rewards) << c.id << " " << c.status;
        EXPECT_EQ(engine::Preferences::getInt("PressCount"), expectedCount);
        EXPECT_EQ(video->i, expectedCount);
    }
}

TEST_F(VideoTest, RewardWithoutTheReviveScreenOnlyCounts) {
    startVideoScript();
    video->VideoBtnClicked();
    EXPECT_EQ(engine::Preferences::getInt("PressCount"), 1);
    EXPECT_EQ(FakeRevive::chips, 0);
}

TEST_F(VideoTest, FreeVideoPlaysTheStandInVideoAndRewardsWhenItEnds) {
    startVideoScript();
    openRevive();
    engine::LogCapture cap;
    video->PlayFreeVideo();
    EXPECT_EQ(gd::StandInAds::Instance()->card(), gd::StandInAds::Card::Video);
    ctx.step(19); // 4.75 s of the 5 s countdown
    EXPECT_EQ(FakeRevive::chips, 0);
    // Two more frames bring the total to 21 x 0.25 = 5.25 s, past the 5 s countdown, so the reward
    // must have arrived by then.
    ctx.step(2);
    EXPECT_EQ(FakeRevive::chips, 1);
    EXPECT_FALSE(gd::StandInAds::Instance()->isShowing());
    EXPECT_TRUE(cap.contains(".....Editor Mode....Show_Video_Ads 1"));
    EXPECT_TRUE(cap.contains("stand-in ads: rewarded video watched"));
}

// --- Stand-in ads ---

struct AdsTest : gdtest::ServicesFixture {};

TEST_F(AdsTest, HouseAdShowsItsCloseButtonAfterTheDelayAndCountsTheClose) {
    std::vector<int> counts;
    // The listener refers to the local counts, so it has to be removed at the end of the test,
    // before that vector goes out of scope.
    gd::Ads::setAdClosedListener([&](int n) { counts.push_back(n); });
    engine::Preferences::setInt("AdClose", 4);
    auto* ads = gd::StandInAds::Instance();
    engine::Time::setTimeScale(0); // the game clock is stopped while an ad shows
    EXPECT_TRUE(ads->showFullScreen(1));
    EXPECT_FALSE(ads->showFullScreen(1)); // one at a time
    // The delay runs although the time scale is 0, so it cannot rely on scaled game time. Seven
    // frames are 1.75 s and nine are 2.25 s, so the button must appear between the two.
    ctx.step(7);
    EXPECT_FALSE(ads->closeButtonShown());
    ctx.step(2);
    EXPECT_TRUE(ads->closeButtonShown());
    // Capturing begins just before the close, so the exact comparison below covers the lines of
    // the close and no earlier ones.
    engine::LogCapture cap;
    ads->CloseFullScreen();
    EXPECT_FALSE(ads->isShowing());
    EXPECT_EQ(engine::Preferences::getInt("AdClose"), 5);
    EXPECT_EQ(cap.texts(), (std::vector<std::string>{"stand-in ads: full-screen house ad closed", "Ad closed",
                                                     "5 addcount cclose"}));
    EXPECT_EQ(counts, std::vector<int>{5});
    gd::Ads::setAdClosedListener({});
}

TEST_F(AdsTest, CardsCloseByThemselvesWithAutoClose) {
    // With the fixture's 0 a house ad stays open until it is closed; with 0.5 s, three frames
    // (0.75 s) are enough.
    engine::Settings::set("adStandInAutoClose", 0.5);
    auto* ads = gd::StandInAds::Instance();
    ads->showFullScreen(1);
    ctx.step(3);
    EXPECT_FALSE(ads->isShowing());
    EXPECT_EQ(engine::Preferences::getInt("AdClose"), 1);
    bool watched = false;
    ads->showRewarded([&](bool w) { watched = w; });
    ctx.step(3);
    EXPECT_TRUE(watched);
}

TEST_F(AdsTest, AdsOffShowNothingAndTheVideoRequestAnswersWithoutReward) {
    engine::Settings::set("isAdEnabled", false);
    gdtest::Answers a;
    EXPECT_FALSE(gd::StandInAds::Instance()->showFullScreen(1));
    // No frame runs before the check, so the refusal has to be answered within the call itself.
    // The answer ends in false, the status that brings no reward.
    handler().SendRequest(T::Show_Video_Ads, "1", a.callback());
    ASSERT_EQ(a.lines().size(), 1u);
    EXPECT_EQ(a.lines()[0], "Show_Video_Ads 1 false");
}

TEST_F(AdsTest, DesktopVariantShowsPacedFullScreenAdsThroughTheAdLayer) {
    handler().SendRequest(T::Show_FullScreen_Ads, "1");
    auto* ads = gd::StandInAds::Instance();
    EXPECT_EQ(ads->card(), gd::StandInAds::Card::FullScreen);
    ctx.step(10);
    ads->CloseFullScreen();
    handler().SendRequest(T::Show_FullScreen_Ads, "1"); // 2.5 s later: paced out
    EXPECT_FALSE(ads->isShowing());
    EXPECT_TRUE(handler().SendRequest(T::Show_DirectFullScreen_Ads, "1"));
    EXPECT_TRUE(ads->isShowing());
    // With the card closed, the refusals below come from the bad type and not from an ad that is
    // still showing.
    ads->CloseFullScreen();
    // Without a type no ad is shown, and the result says so.
    for (const char* bad : {"big", "", "1.5", "99999999999"}) {
        // The type has to be a whole number that fits: 1.5 has a fraction, and 99999999999 is
        // larger than a 32-bit int can hold.
        EXPECT_FALSE(handler().SendRequest(T::Show_DirectFullScreen_Ads, bad)) << bad;
        EXPECT_FALSE(ads->isShowing()) << bad;
    }
}

TEST_F(AdsTest, DesktopVariantAnswersOtherRequestsAsTheBaseDoes) {
    // Walks through the request types by number, so a type added within the count is tested as
    // well. The video is among those skipped because it answers after its countdown, not within
    // the call.
    for (int i = 0; i < gd::kExternalReqTypeCount; ++i) {
        T t = static_cast<T>(i);
        // A vibration answers nothing (the next test).
        if (t == T::Show_Video_Ads || t == T::StartLoadingScreen || t == T::StopLoadingScreen || t == T::Vibrate)
            continue;
        // A fresh engine for each type keeps a card or a waiting call-back of one request from
        // affecting the next.
        newProcess();
        gdtest::Answers a;
        EXPECT_TRUE(handler().SendRequest(t, "1", a.callback()));
        ASSERT_EQ(a.lines().size(), 1u) << gd::toString(t);
        EXPECT_EQ(a.lines()[0], std::string(gd::toString(t)) + " 1 true");
    }
}

TEST_F(AdsTest, DesktopVibrationIsOnlyALogLineAndAnswersNothing) {
    engine::LogCapture log;
    gdtest::Answers pending;
    handler().SendRequest(T::StartLoadingScreen, "", pending.callback()); // left pending: nothing answers it
    EXPECT_TRUE(handler().SendRequest(T::Vibrate, "15"));
    EXPECT_TRUE(log.contains("Device: no vibration motor here; would vibrate for 15 ms"));
    EXPECT_TRUE(pending.lines().empty()) << "the call-back of another request stays pending";
    // Text that is no number must not be read as 0 and logged as a vibration of that length.
    handler().SendRequest(T::Vibrate, "a while");
    EXPECT_FALSE(log.containsPart("would vibrate for 0"));
}

// --- Local leaderboard ---

TEST_F(AdsTest, LeaderboardKeepsTheTenBestWithTheirDatesBestFirst) {
    int scores[] = {300, 1200, 50, 800, 800, 10, 20, 30, 40, 60, 70, 900};
    for (int s : scores) {
        handler().SendRequest(T::Send_Score, std::to_string(s));
        now += 24h;
    }
    // The part before the underscore names a board and the rest is the score, so 450.5 is kept.
    // That makes 13 valid scores, of which the list keeps ten and drops 30, 20 and 10.
    handler().SendRequest(T::Send_Score, "2_450.5");
    handler().SendRequest(T::Send_Score, "x_999999"); // bad board: ignored
    handler().SendRequest(T::Send_Score, "lots");
    auto list = gd::LocalLeaderboard::entries();
    std::vector<double> got;
    for (auto& e : list) got.push_back(e.score);
    EXPECT_EQ(got, (std::vector<double>{1200, 900, 800, 800, 450.5, 300, 70, 60, 50, 40}));
    // By the end now has moved on 12 days. The 800s were sent after 3 and 4 days, hence 9 and 8
    // days back.
    EXPECT_EQ(list[2].date, gd::toIso8601(now - 24h * 9)); // the earlier of the two 800s first
    EXPECT_EQ(list[3].date, gd::toIso8601(now - 24h * 8));
}

// A game that scored nothing is no best score: not kept, and not listed from an older store.
TEST_F(AdsTest, LeaderboardLeavesOutGamesThatScoredNothing) {
    engine::Preferences::setString("LocalBestScores",
                                   R"([{"score": 400, "date": "2026-01-02T00:00:00Z"},
                                       {"score": 0, "date": "2026-01-01T00:00:00Z"}])");
    // Zero has to be caught after parsing, as 0.0 and the 0 behind the board number in 1_0 show; a
    // negative score is left out too.
    for (const char* s : {"0", "1_0", "-50", "0.0"}) handler().SendRequest(T::Send_Score, s);
    handler().SendRequest(T::Send_Score, "150");
    std::vector<double> got;
    for (auto& e : gd::LocalLeaderboard::entries()) got.push_back(e.score);
    EXPECT_EQ(got, (std::vector<double>{400, 150}));
}

TEST_F(AdsTest, ShowScoreOpensTheLeaderboardCardAndDamagedStoreStartsEmpty) {
    engine::Preferences::setString("LocalBestScores", "{not json");
    engine::LogCapture cap;
    EXPECT_TRUE(gd::LocalLeaderboard::entries().empty());
    EXPECT_TRUE(cap.containsPart("LocalBestScores is not a JSON array"));
    handler().SendRequest(T::Send_Score, "120");
    EXPECT_EQ(gd::LocalLeaderboard::entries().size(), 1u);
    handler().SendRequest(T::Show_Score);
    EXPECT_TRUE(gd::LocalLeaderboard::Instance()->isOpen());
    engine->step(0.02f); // draws without trouble
}

} // namespace

namespace {

// The leaderboard opened, or a late sign-in answer arriving, while the video plays: the video's
// call-back stays and the watched video still rewards.
TEST_F(AdsTest, LeaderboardOrSignInAnswerDuringTheVideoKeepsItsReward) {
    for (bool leaderboard : {true, false}) {
        newProcess();
        gdtest::Answers video;
        handler().SendRequest(T::Show_Video_Ads, "1", video.callback());
        if (leaderboard)
            handler().SendRequest(T::Show_Score);
        else
            handler().Receiver("GoogleSignIn_true");
        // 21 frames are 5.25 s, enough for the 5 s video to end. Exactly one answer is expected:
        // the other request or the sign-in result must neither use up nor replace the waiting
        // call-back.
        ctx.step(21);
        EXPECT_EQ(video.lines(), std::vector<std::string>{"Show_Video_Ads 1 true"}) << leaderboard;
    }
}

TEST_F(AdsTest, SecondVideoRequestWhileOneIsPlayingKeepsTheFirstReward) {
    gdtest::Answers first, second;
    handler().SendRequest(T::Show_Video_Ads, "1", first.callback());
    // The second request gets no answer, not even a refusal, so its caller must not wait for one.
    handler().SendRequest(T::Show_Video_Ads, "1", second.callback());
    ctx.step(21);
    EXPECT_EQ(first.lines(), std::vector<std::string>{"Show_Video_Ads 1 true"});
    EXPECT_TRUE(second.lines().empty());
}

// --- The game-over requests and the ad pause, over a stand-in game session ---

// A game session as the framework sees it, driven by the test: no game library involved.
struct StandInSession : gd::GameSession {
    bool isRunning = false, isPaused = false;
    float played = 0;
    std::optional<int> points;
    int games = 0, pauses = 0;
    // Framework code reaches the session through instance, so adding the component is enough to
    // install it.
    void awake() override { instance = this; }
    bool running() const override { return isRunning; }
    bool paused() const override { return isPaused; }
    float runningTime() const override { return played; }
    std::optional<int> score() const override { return points; }
    int gamesThisLaunch() const override { return games; }
    void pause() override {
        ++pauses;
        isRunning = false;
        isPaused = true;
    }
    // Plays the end of a game. The fields are set before gameOver is emitted so that listeners can
    // read the time, score and game count during the call; games is already 1 when the first game
    // is reported.
    void end(float seconds, std::optional<int> finalScore) {
        played = seconds;
        points = finalScore;
        isRunning = false;
        ++games;
        gameOver.emit();
    }
};

struct SessionEventsTest : gdtest::ServicesFixture {
    StandInSession* session = nullptr;
    gd::GameOverRequests* requests = nullptr;
    void SetUp() override {
        gdtest::ServicesFixture::SetUp();
        session = engine->createGameObject("Session")->addComponent<StandInSession>();
        requests = engine->createGameObject("Requests")->addComponent<gd::GameOverRequests>();
        ctx.step(1); // the requests join the session when they start
    }
    static int count(const engine::LogCapture& cap, const std::string& line) {
        int n = 0;
        for (const auto& t : cap.texts()) n += t == line;
        return n;
    }
};

TEST_F(SessionEventsTest, AGameOverSendsTheScoreOnceAndThePacedAdFollowsAfterTheDelay) {
    engine::LogCapture cap;
    session->end(120.0f, 1250); // the first game of the launch: no ad
    EXPECT_EQ(1, count(cap, ".....Editor Mode....Send_Score 1250")) << "sent when the game ends";
    ctx.step(8);
    EXPECT_TRUE(cap.contains("no full-screen ad after the first game of the launch"));
    EXPECT_FALSE(cap.containsPart("Show_FullScreen_Ads"));

    cap.clear();
    session->end(45.0f, 3000);
    EXPECT_EQ(1, count(cap, ".....Editor Mode....Send_Score 3000"));
    ctx.step(3); // 0.75 s of the second's delay
    EXPECT_FALSE(cap.containsPart("Show_FullScreen_Ads"));
    ctx.step(2);
    EXPECT_EQ(1, count(cap, ".....Editor Mode....Show_FullScreen_Ads 1"));
    ctx.step(20);
    EXPECT_EQ(1, count(cap, ".....Editor Mode....Send_Score 3000")) << "once per game over, however long it lasts";
    EXPECT_EQ(1, count(cap, ".....Editor Mode....Show_FullScreen_Ads 1"));
    gd::StandInAds::Instance()->CloseFullScreen();

    cap.clear();
    // This is the third game of the launch, so its short time is what rules the ad out. The limit
    // lies above 29 s but not above 45 s, since the previous game got its ad.
    session->end(29.0f, 100); // short
    ctx.step(8);
    EXPECT_TRUE(cap.contains("no full-screen ad after a game of 29.000000 s"));
    EXPECT_FALSE(cap.containsPart("Show_FullScreen_Ads"));

    cap.clear();
    session->end(60.0f, std::nullopt); // no score kept: no score to send, the ad still comes
    ctx.step(8);
    EXPECT_FALSE(cap.containsPart("Send_Score"));
    EXPECT_EQ(1, count(cap, ".....Editor Mode....Show_FullScreen_Ads 1"));
}

TEST_F(SessionEventsTest, DisabledOrGoneRequestsLetTheGameOverPass) {
    engine::LogCapture cap;
    requests->setEnabled(false);
    // Scores are sent while gameOver is being emitted, so the game has to end while the component
    // is disabled for this to show that it ignores the event.
    session->end(60.0f, 500);
    requests->setEnabled(true);
    engine::destroy(&requests->gameObject());
    ctx.step(1);
    // As the second game, and 60 s long, this one would earn an ad if the connection were still
    // there; the eight frames after it outlast the delay.
    session->end(60.0f, 600); // its connection went with it
    ctx.step(8);
    EXPECT_FALSE(cap.containsPart("Send_Score"));
    EXPECT_FALSE(cap.containsPart("Show_FullScreen_Ads"));
}

TEST_F(SessionEventsTest, TheAdPausePausesOnlyARunningSession) {
    auto* screens = engine->createGameObject("ScreenManager")->addComponent<gd::ScreenManager>();
    auto* pause = engine->createGameObject("PauseOnAdds")->addComponent<gd::PauseOnAdds>();
    pause->_screenManager = screens;
    ctx.step(1);
    // Cleared after the manager's first frame, so that a name found here later was put there by
    // the pause.
    screens->mStrNextScreenToLoad.clear();
    pause->PuaseOnAds();
    EXPECT_EQ(0, session->pauses) << "nothing runs";
    EXPECT_EQ("", screens->mStrNextScreenToLoad);
    session->isRunning = true;
    pause->PuaseOnAds();
    EXPECT_EQ(1, session->pauses);
    EXPECT_EQ("PauseScreen", screens->mStrNextScreenToLoad);
    EXPECT_TRUE(session->paused());
}

} // namespace
