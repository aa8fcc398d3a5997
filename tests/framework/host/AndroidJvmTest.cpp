// The Android variant driven through the JNI bridge on a real JVM: what the Java bridge class
// receives for every request type, with exact method names, argument types and order.
#include <thread>

#include "framework/host/AndroidInterfaceHandler.h"
#include "tests/engine/host/JvmTestSupport.h"
#include "tests/framework/host/HostFixture.h"

namespace {

using T = gd::eEXTERNAL_REQ_TYPE;
using Lines = std::vector<std::string>;

// Fixture that puts a JNI bridge on a test JVM under the handler, so a request ends as text
// recorded on the Java side, one line per call with the method, its typed arguments and the
// activity. Tests send through the handler, drain the recorded lines and compare them in order;
// messages going the other way arrive when the engine steps.
struct AndroidJvmTest : gdtest::BridgeFixture {
    void SetUp() override {
        gdtest::BridgeFixture::SetUp();
        // The base SetUp installs a null bridge, so the JNI bridge has to go in after it. The
        // handler is first asked for further down, once the bridge is in place.
        engine::Host::install(std::make_unique<engine::JniHostBridge>(gdtest::testJvm(), gdtest::testHostConfig()));
        gdtest::setActivity("act");
        // Drops whatever was recorded up to here, so the first drain in a test holds that test's
        // own calls.
        gdtest::takeJavaCalls();
        // A fatal failure in SetUp skips the test body, so no test runs against a handler of
        // another class.
        ASSERT_NE(dynamic_cast<gd::AndroidInterfaceHandler*>(&handler()), nullptr);
    }
    // Returns everything recorded since the last drain, not just the lines of this request. A call
    // made earlier through handler() and not yet drained comes first in the result.
    Lines sent(T t, const std::string& text = "") {
        handler().SendRequest(t, text);
        return gdtest::takeJavaCalls();
    }
};

// The text decides both the arguments and the Java overload. "2_100" splits at the underscore into
// board 2 and score 100, a lone "100" takes 1 as its first argument, and "100.01" goes out as a
// float instead of an int. Text that does not parse sends nothing.
TEST_F(AndroidJvmTest, EveryRequestTypeReachesJavaAsItsMethodWithItsArguments) {
    struct Case {
        T type;
        const char* text;
        // Expected calls in order; an empty list means the request must not reach Java at all.
        Lines java;
    } cases[] = {
        {T::Show_Banner_Top_Ads, "", {"showBanner(boolean true) @act"}},
        {T::Show_Banner_Bottom_Ads, "", {"showBanner(boolean false) @act"}},
        {T::Hide_Banner_Ads, "", {"hideBanner(boolean true) @act"}},
        {T::Show_FullScreen_Ads,
         "1",
         {"showIntrestitial(int 1) @act", "analyticsEvent(String \"AdImpressions_Interstetial_1\") @act"}},
        {T::Show_DirectFullScreen_Ads,
         "3",
         {"showIntrestitial(int 3) @act", "analyticsEvent(String \"AdImpressions_Interstetial_3\") @act"}},
        {T::Show_Video_Ads, "1", {"showVideoAds() @act"}},
        {T::Send_Score, "2_100", {"submitScore(int 2, int 100) @act"}},
        {T::Send_Score, "100", {"submitScore(int 1, int 100) @act"}},
        {T::Send_Score, "100.01", {"submitScore(int 1, float 100.01) @act"}},
        {T::Send_Score, "2_100.05", {"submitScore(int 2, float 100.05) @act"}},
        {T::Send_Score, "1_2_3", {}}, // three parts: the whole text is not a number
        {T::Send_Score, "x_100", {}},
        {T::Send_Score, "2_abc", {}},
        {T::Send_Score, "", {}},
        {T::Send_Achievement, "1_80", {"incrementAchievement(int 1, int 80) @act"}},
        {T::Send_Achievement, "1", {"unlockAchievement(int 1) @act"}},
        {T::Send_Achievement, "1_8.5", {}},
        {T::Send_Achievement, "one", {}},
        {T::Send_Flurry, "ssss", {"submitFlurryEvent(String \"ssss\") @act"}},
        {T::Show_Score, "", {"showLeaderBoards() @act"}},
        {T::Show_Achievement, "", {"showAchievements() @act"}},
        {T::ShowPopup, "Test_Displayed", {"showPopUp(String \"Test\", String \"Displayed\") @act"}},
        {T::ShowPopup, "Test_Dis_played", {"showPopUp(String \"Test\", String \"Content is missing\") @act"}},
        {T::ShowPopup, "Title", {"showPopUp(String \"Title\", String \"Content is missing\") @act"}},
        {T::LikeOnFacebook, "", {"like() @act"}},
        {T::ShareOnTwitter, "", {"follow() @act"}},
        {T::MoreGames, "", {"moreGames() @act"}},
        {T::ApplicationQuit, "ignored", {"showExitPopUp() @act"}},
        {T::ShareScreen, "", {"shareScreen() @act"}},
        {T::StartLoadingScreen, "", {}},
        {T::StopLoadingScreen, "", {}},
        {T::GoogleAnalyticsScreen, "Home", {"analyticsScreen(String \"Home\") @act"}},
        {T::GoogleAnalyticsEvent, "Played", {"analyticsEvent(String \"Played\") @act"}},
        {T::ShareScore, "3_450", {"shareScore(int 3, int 450) @act"}},
        {T::ShareScore, "12.5", {"shareScore(int 1, float 12.5) @act"}},
        {T::SignIn, "", {"gameServicesLogin() @act"}},
        {T::SignOut, "", {"gameServicesLogout() @act"}},
        {T::sendLiveTileNotify, "tile", {}},
        {T::MicStatus, "", {}},
        {T::Vibrate, "15", {"vibrate(int 15) @act"}},
        {T::Vibrate, "soon", {}},
        {T::RateApplication, "", {}}, // the first of five
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(gd::toString(c.type)) + " '" + c.text + "'");
        // Resets the handler's process state but leaves the installed bridge alone, so a row does
        // not depend on the ones before it and still reaches Java.
        newProcess();
        EXPECT_EQ(sent(c.type, c.text), c.java);
    }
}

// The result is about ads, not about success: a video request and a score both return false
// although their calls do go to Java.
TEST_F(AndroidJvmTest, ResultsSayWhetherAnAdWentToTheHost) {
    EXPECT_TRUE(handler().SendRequest(T::Show_FullScreen_Ads, "1"));
    EXPECT_FALSE(handler().SendRequest(T::Show_FullScreen_Ads, "1")); // within 60 s: refused
    // Two requests but one pair of lines: the refused ad sends neither the ad call nor its
    // impression event.
    EXPECT_EQ(gdtest::takeJavaCalls(),
              (Lines{"showIntrestitial(int 1) @act", "analyticsEvent(String \"AdImpressions_Interstetial_1\") @act"}));
    EXPECT_TRUE(handler().SendRequest(T::Show_Banner_Top_Ads));
    EXPECT_TRUE(handler().SendRequest(T::Hide_Banner_Ads));
    EXPECT_FALSE(handler().SendRequest(T::Show_Video_Ads));
    EXPECT_FALSE(handler().SendRequest(T::Send_Score, "1"));
    // A direct ad without a type sends no ad, says so, and still reports the impression.
    gdtest::takeJavaCalls();
    engine::LogCapture cap;
    EXPECT_FALSE(handler().SendRequest(T::Show_DirectFullScreen_Ads, "big"));
    EXPECT_TRUE(cap.contains("Full Ads Request : Type Missing"));
    // The event name is built from the raw request text, so "big" ends up in it even though it is
    // no usable ad type.
    EXPECT_EQ(gdtest::takeJavaCalls(), Lines{"analyticsEvent(String \"AdImpressions_Interstetial_big\") @act"});
    EXPECT_TRUE(cap.lines().size() == 1u); // nothing else is logged for a request
}

// The stored 4 becomes 5 in the first process, which is still too low for an ad. The second
// process reads 5, makes it 6 and asks for the full-screen ad after the host start-up calls.
TEST_F(AndroidJvmTest, SixthLaunchInitializesTheHostBeforeItsAdAndNothingOnASecondInitialize) {
    engine::Preferences::setInt("mLaunchAdsCount", 4);
    EXPECT_FALSE(handler().SendRequest(T::Initialize));
    EXPECT_EQ(gdtest::takeJavaCalls(), (Lines{"initialize() @act", "hideBanner(boolean true) @act"})); // fifth
    // The raised count is held in memory; quitting stores the 5 that the next process reads.
    engine->sendApplicationQuit();
    newProcess();
    handler().SendRequest(T::Initialize);
    EXPECT_EQ(gdtest::takeJavaCalls(),
              (Lines{"initialize() @act", "hideBanner(boolean true) @act", "showIntrestitial(int 1) @act",
                     "analyticsEvent(String \"AdImpressions_Interstetial_1\") @act"}));
    // Same process, so the handler is already initialised: no host call and no further ad.
    handler().SendRequest(T::Initialize);
    EXPECT_TRUE(gdtest::takeJavaCalls().empty());
}

// The gap between prompts doubles, 5 then 10 then 20 requests, which gives 5, 5 + 10 = 15 and 15 +
// 20 = 35. The requests in between send nothing to Java.
TEST_F(AndroidJvmTest, RateAppOnThe5th15thAnd35thRequest) {
    std::vector<int> prompts;
    for (int i = 1; i <= 35; ++i)
        if (!sent(T::RateApplication).empty()) prompts.push_back(i);
    EXPECT_EQ(prompts, (std::vector<int>{5, 15, 35}));
}

// The answer is posted from a Java worker thread, waits in the message queue and is handed to the
// call-back during the next engine step. "Reward_true" arrives as "true".
TEST_F(AndroidJvmTest, RewardFromAJavaThreadSettlesTheCallBackOnTheMainThread) {
    std::vector<std::thread::id> threads;
    std::vector<std::string> results;
    gdtest::setVideoAnswer("Reward_true");
    handler().SendRequest(T::Show_Video_Ads, "1", [&](T t, const std::string& data, const std::string& r) {
        EXPECT_EQ(t, T::Show_Video_Ads);
        EXPECT_EQ(data, "1");
        results.push_back(r);
        threads.push_back(std::this_thread::get_id());
    });
    // Waiting for the worker means the answer has been posted by now, so the empty results below
    // show that it was queued and not delivered on the Java thread.
    gdtest::joinJavaWorkers();
    gdtest::setVideoAnswer(nullptr);
    EXPECT_TRUE(results.empty());
    engine->step(0.02f);
    EXPECT_EQ(results, Lines{"true"});
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_EQ(threads[0], std::this_thread::get_id());
}

// What a "GoogleSignIn_false" does depends on the request that is waiting: after SignIn the state
// stays as it was, after Show_Score it is cleared.
TEST_F(AndroidJvmTest, SignInAnswersSetTheSignedInState) {
    gdtest::Answers a;
    // An answer uses up the pending call-back, so each request passes a new one. The three entries
    // counted at the end show that failed sign-ins are reported too.
    handler().SendRequest(T::SignIn, "", a.callback());
    gdtest::javaSendMessage("ExternalInterfaceHandler", "Receiver", "GoogleSignIn_true");
    engine->step(0.02f);
    EXPECT_TRUE(handler().IsUserSignedIn());
    handler().SendRequest(T::SignIn, "", a.callback());
    gdtest::javaSendMessage("ExternalInterfaceHandler", "Receiver", "GoogleSignIn_false");
    engine->step(0.02f);
    EXPECT_TRUE(handler().IsUserSignedIn()); // a failed sign-in does not sign out
    handler().SendRequest(T::Show_Score, "", a.callback());
    gdtest::javaSendMessage("ExternalInterfaceHandler", "Receiver", "GoogleSignIn_false");
    engine->step(0.02f);
    EXPECT_FALSE(handler().IsUserSignedIn());
    EXPECT_EQ(a.got.size(), 3u);
}

// A Java exception left pending would break the JNI calls that follow, so the bridge has to log
// and clear it before the next request.
TEST_F(AndroidJvmTest, ThrowingHostMethodIsLoggedAndTheNextRequestStillWorks) {
    engine::LogCapture cap;
    gdtest::setThrowNext(true);
    handler().SendRequest(T::MoreGames);
    EXPECT_TRUE(cap.containsPart("java.lang.IllegalStateException: host failure in moreGames"));
    // The moreGames line is here because the method recorded its call before throwing and nothing
    // was drained in between.
    EXPECT_EQ(sent(T::LikeOnFacebook), (Lines{"moreGames() @act", "like() @act"}));
}

// Calls the bridge directly with a method name the test activity does not have. The logged
// signature shows the activity as a parameter although the argument list is empty: the bridge adds
// it itself. The request afterwards shows that the failed lookup leaves no pending Java exception
// behind.
TEST_F(AndroidJvmTest, MissingHostMethodIsAClearLogLine) {
    engine::LogCapture cap;
    EXPECT_FALSE(engine::Host::bridge()->callStatic("showRewardedInterstitial", {}));
    EXPECT_TRUE(
        cap.containsPart("static method showRewardedInterstitial(Lcom/gobbledorf/hosttest/TestActivity;)V not found"));
    EXPECT_EQ(sent(T::ShareOnTwitter), Lines{"follow() @act"});
}

// The three numbers fill the last three places of a six-part time text, so 3, 0, 5 becomes
// "0_0_0_3_0_5". With the fifth argument true, a cancel call goes out before the new notification.
TEST_F(AndroidJvmTest, NotificationsReachJavaWithTheirNumbers) {
    // The flag is off in a fresh preference store, so it is turned on before anything is
    // scheduled.
    gd::ExternalInterfaceHandler::setIsLocalNotificationEnabled(true);
    handler().ScheduleLocalNotification(3, 0, 5, "back", false, false);
    handler().ScheduleLocalNotification(3, 0, 5, "back", true, false);
    EXPECT_EQ(gdtest::takeJavaCalls(),
              (Lines{"localNotification(String \"0_0_0_3_0_5\", String \"back\", int 0) @act",
                     "cancellocalNotification(boolean true) @act",
                     "localNotification(String \"0_0_0_3_0_5\", String \"back\", int 0) @act"}));
}

} // namespace
