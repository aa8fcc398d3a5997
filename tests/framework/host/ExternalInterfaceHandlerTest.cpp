// The host-less request interface: which requests answer at once, Receiver's parsing, pacing,
// the rate back-off, the launch counter across runs, host messages and the loading overlay.
#include <cmath>

#include "engine/core/Assets.h"
#include "engine/core/Time.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/ui/UISystem.h"
#include "tests/framework/host/HostFixture.h"

namespace {

using gd::eEXTERNAL_REQ_TYPE;
using T = gd::eEXTERNAL_REQ_TYPE;
using gdtest::Answer;

// Runs the handler with no host bridge installed. Requests are then written to the log as "Editor
// Mode" lines and most types settle their call-back inside SendRequest, so these tests check the
// log, the collected answers and the handler's public fields.
struct HandlerTest : gdtest::BridgeFixture {};

// Host messages are addressed to the object by name, so the name is part of the contract and the
// object has to outlive scene loads.
TEST_F(HandlerTest, InstanceIsOnePersistentObjectNamedForTheHost) {
    gd::ExternalInterfaceHandler* h = gd::ExternalInterfaceHandler::Instance();
    EXPECT_EQ(gd::ExternalInterfaceHandler::Instance(), h);
    EXPECT_EQ(h->gameObject().name(), "ExternalInterfaceHandler");
    EXPECT_EQ(engine::GameObject::find("ExternalInterfaceHandler"), &h->gameObject());
    // One scene that builds nothing is enough to make the engine change scenes.
    engine->setSceneSource({{"A"}, [](const std::string&, engine::Scene&) { return std::string(); }});
    engine->loadSceneNow("A");
    EXPECT_EQ(gd::ExternalInterfaceHandler::Instance(), h); // survived the scene load
}

// Sends each request type once and checks that its answer repeats the type and text with "true".
// Only the two loading screen types leave the call-back waiting.
TEST_F(HandlerTest, CallBackTableWithoutAHost) {
    struct Case {
        T type;
        const char* text;
        bool answeredAtOnce;
    };
    std::vector<Case> cases;
    // Going through the enum by number needs its values to run from 0 to the count without gaps; a
    // type added that way is tested here without a new row.
    for (int i = 0; i < gd::kExternalReqTypeCount; ++i) {
        T t = static_cast<T>(i);
        bool pending = t == T::StartLoadingScreen || t == T::StopLoadingScreen;
        // The full-screen types get a number because their text is the ad type; the others take
        // arbitrary text.
        cases.push_back({t, t == T::Show_FullScreen_Ads || t == T::Show_DirectFullScreen_Ads ? "1" : "data", !pending});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(gd::toString(c.type));
        // Needed for Initialize, which answers only the first time, and for the paced full-screen
        // ad, whose first slot must still be free.
        newProcess();
        gdtest::Answers a;
        EXPECT_TRUE(handler().SendRequest(c.type, c.text, a.callback()));
        if (c.answeredAtOnce) {
            // The first Initialize answers through the Hide_Banner_Ads request it makes.
            ASSERT_EQ(a.got, (std::vector<Answer>{{c.type, c.text, "true"}}));
            EXPECT_FALSE(handler().hasPendingCallBack());
        } else {
            EXPECT_TRUE(a.got.empty());
            EXPECT_TRUE(handler().hasPendingCallBack());
        }
    }
}

// A repeated Initialize does no work and a refused ad sends nothing, so neither produces an
// answer. The caller must not count on a call-back from them.
TEST_F(HandlerTest, LaterInitializeAndRefusedFullScreenAdLeaveTheCallBackPending) {
    handler().SendRequest(T::Initialize);
    handler().SendRequest(T::Show_FullScreen_Ads, "1"); // takes the first paced slot
    gdtest::Answers a;
    handler().SendRequest(T::Initialize, "", a.callback());
    EXPECT_TRUE(a.got.empty());
    // No time has passed since the first ad, so this one falls inside the 60 s gap. Its call-back
    // also takes the place of the one left by Initialize.
    handler().SendRequest(T::Show_FullScreen_Ads, "1", a.callback());
    EXPECT_TRUE(a.got.empty());
    EXPECT_TRUE(handler().hasPendingCallBack());
}

// Without a host the sign-in is answered with "true" at once, which marks the user as signed in.
TEST_F(HandlerTest, SignInTypesAnswerThroughGoogleSignInAndSetTheSignedInState) {
    for (T t : {T::Show_Score, T::Show_Achievement, T::SignIn}) {
        newProcess();
        gdtest::Answers a;
        handler().SendRequest(t, "", a.callback());
        EXPECT_EQ(a.got, (std::vector<Answer>{{t, "", "true"}}));
        EXPECT_TRUE(handler().IsUserSignedIn());
    }
    handler().SendRequest(T::SignOut);
    EXPECT_TRUE(handler().IsUserSignedIn()); // the answer found no call-back to settle
    gdtest::Answers a;
    // The same request with a call-back does clear the state: it changes only while an answer is
    // settling a call-back.
    handler().SendRequest(T::SignOut, "", a.callback());
    EXPECT_FALSE(handler().IsUserSignedIn());
}

// There is a single slot for the pending call-back along with its type and text. The second
// request overwrites all three, so the first call-back is lost without being told, and "again"
// finds the slot empty.
TEST_F(HandlerTest, OnlyTheLastOfTwoPendingCallBacksIsEverCalled) {
    gdtest::Answers first, second;
    handler().SendRequest(T::StartLoadingScreen, "one", first.callback());
    handler().SendRequest(T::StopLoadingScreen, "two", second.callback());
    handler().Receiver("done");
    handler().Receiver("again");
    EXPECT_TRUE(first.got.empty());
    EXPECT_EQ(second.got, (std::vector<Answer>{{T::StopLoadingScreen, "two", "done"}}));
}

// The status is split at underscores. "Reward" and "GoogleSignIn" pass on their second part and
// ignore later ones; any other status is passed on whole, underscores included.
TEST_F(HandlerTest, ReceiverParsing) {
    struct Case {
        T pendingType;
        const char* status;
        bool called;
        const char* result;
        // Tells apart two ways of not being called: false means the answer was malformed and the
        // call-back was dropped, true means it is still waiting for its own answer.
        bool keptPending = false;
    } cases[] = {
        {T::Show_Video_Ads, "Reward_1", true, "1"},
        {T::Show_Video_Ads, "Reward_true_extra", true, "true"},
        {T::Show_Video_Ads, "Reward", false, ""}, // no second part: dropped
        {T::Show_Score, "GoogleSignIn", false, ""},
        // A sign-in answer is not the answer a call-back of another request waits for: it stays.
        {T::ShareScreen, "GoogleSignIn_true", false, "", true},
        {T::Show_Video_Ads, "GoogleSignIn_true", false, "", true},
        {T::Show_Video_Ads, "GoogleSignIn", false, "", true},
        {T::ShareScreen, "shared_ok", true, "shared_ok"}, // other statuses pass whole
        {T::ShareScreen, "", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        newProcess();
        gdtest::Answers a;
        handler().SendRequest(T::StartLoadingScreen, "x", a.callback()); // leaves it pending
        // Overwrites the remembered type, so the row can pose as any request while the call-back
        // from StartLoadingScreen stays pending. The answer then carries this type with the text
        // "x".
        handler().mePrevRequestedType = c.pendingType;
        handler().Receiver(c.status);
        EXPECT_EQ(handler().hasPendingCallBack(), c.keptPending);
        if (c.called)
            EXPECT_EQ(a.got, (std::vector<Answer>{{c.pendingType, "x", c.result}}));
        else
            EXPECT_TRUE(a.got.empty());
    }
}

TEST_F(HandlerTest, GoogleSignInFalseAfterSignInKeepsStateAfterShowScoreClearsIt) {
    handler().mIsUserSignedIn = true;
    // The order matters. SignIn comes first and leaves the state true, which gives Show_Score
    // something to clear; reversed, the SignIn round would start from false and fail.
    for (T t : {T::SignIn, T::Show_Score}) {
        gdtest::Answers a;
        handler().SendRequest(T::StartLoadingScreen, "", a.callback());
        handler().mePrevRequestedType = t;
        handler().Receiver("GoogleSignIn_false");
        ASSERT_EQ(a.got.size(), 1u);
        EXPECT_EQ(a.got[0].result, "false");
        EXPECT_EQ(handler().IsUserSignedIn(), t == T::SignIn);
    }
}

// The slot has to be emptied before the call-back runs. If it were cleared afterwards, the request
// made inside would lose its new call-back and "second" would reach nobody.
TEST_F(HandlerTest, CallBackMayMakeANewRequestWithANewCallBack) {
    gdtest::Answers inner;
    int outerCalls = 0;
    handler().SendRequest(T::StartLoadingScreen, "a", [&](T, const std::string&, const std::string&) {
        ++outerCalls;
        handler().SendRequest(T::StopLoadingScreen, "b", inner.callback());
    });
    handler().Receiver("first");
    handler().Receiver("second");
    EXPECT_EQ(outerCalls, 1);
    EXPECT_EQ(inner.got, (std::vector<Answer>{{T::StopLoadingScreen, "b", "second"}}));
}

// Messages name an object and a method and wait in a queue until the engine steps. One step
// delivers all three here, with the currency text converted to a number.
TEST_F(HandlerTest, HostMessagesByNameReachTheHandler) {
    gdtest::Answers a;
    handler().SendRequest(T::StartLoadingScreen, "", a.callback());
    engine::HostMessages::post("ExternalInterfaceHandler", "ScreenShotPath", "/tmp/shot.png");
    engine::HostMessages::post("ExternalInterfaceHandler", "SetDefaultCurrency", "250");
    engine::HostMessages::post("ExternalInterfaceHandler", "Receiver", "ok");
    engine->step(0.02f);
    EXPECT_EQ(handler().mstrScreenshotPath, "/tmp/shot.png");
    EXPECT_EQ(handler().mDefaultCurrencyValue, 250);
    EXPECT_EQ(a.got.size(), 1u);
}

// The whole text must be an integer that fits 32 bits: a leading space, trailing letters, a
// fraction or 2147483648, one above the maximum, leave the value alone.
TEST_F(HandlerTest, SetDefaultCurrencyKeepsTheValueForABadText) {
    struct Case {
        const char* text;
        std::int32_t expected;
    } cases[] = {{"250", 250},  {"-5", -5},   {"abc", 1000},        {"", 1000},
                 {"12a", 1000}, {" 7", 1000}, {"2147483648", 1000}, {"1.5", 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Brings the value back to its starting 1000, so a refused text cannot keep the number of
        // an earlier row.
        newProcess();
        engine::LogCapture cap;
        handler().SetDefaultCurrency(c.text);
        EXPECT_EQ(handler().mDefaultCurrencyValue, c.expected);
        // Uses 1000 as the sign of a refused text, so a row with the valid text "1000" would not
        // work in this table.
        EXPECT_EQ(cap.contains(".....Received wrong format for default Currency......."), c.expected == 1000);
    }
}

// The first ad is granted at 1 s. At 60.75 s only 59.75 s have passed and the request is refused;
// at 61 s exactly 60 have passed and it is granted, so the limit itself counts as allowed.
TEST_F(HandlerTest, PacingGrantsTheFirstFullScreenAdThenOneEverySixtySecondsOfRealTime) {
    engine::LogCapture cap;
    // Recognises a shown ad by its impression line, then clears the log so the next check sees
    // just its own request.
    auto shown = [&] {
        bool s = cap.contains(".....Editor Mode....GoogleAnalyticsEvent AdImpressions_Interstetial_1");
        cap.clear();
        return s;
    };
    engine::Time::setTimeScale(0); // a paused game: pacing follows real time, not the game clock
    runUntil(1);
    handler().SendRequest(T::Show_FullScreen_Ads, "1");
    EXPECT_TRUE(shown());
    for (float t : {20.f, 40.f, 60.75f}) { // banners in between always pass and move nothing
        runUntil(t);
        EXPECT_TRUE(handler().mAdsHander.IsAdsDisplayAllowed(T::Show_Banner_Top_Ads));
        EXPECT_TRUE(handler().mAdsHander.IsAdsDisplayAllowed(T::Hide_Banner_Ads));
        handler().SendRequest(T::Show_FullScreen_Ads, "1");
        EXPECT_FALSE(shown()) << t;
    }
    // Still 1: refused requests do not move the time, otherwise a game that keeps asking would
    // never get another ad.
    EXPECT_FLOAT_EQ(handler().mAdsHander.mfPrevAdsShownTime, 1.0f);
    runUntil(61);
    handler().SendRequest(T::Show_FullScreen_Ads, "1");
    EXPECT_TRUE(shown());
    // Sent at the same moment as the granted ad above, where a paced request would be refused.
    handler().SendRequest(T::Show_DirectFullScreen_Ads, "1"); // never paced
    EXPECT_TRUE(shown());
}

// The count climbs to 5, then needs 10 more and then 20 more, within one run of the program.
TEST_F(HandlerTest, RatePromptOnThe5th15thAnd35thRequest) {
    engine::LogCapture cap;
    std::vector<int> prompts;
    for (int i = 1; i <= 35; ++i) {
        cap.clear();
        handler().SendRequest(T::RateApplication);
        if (cap.contains("Rate App Called")) prompts.push_back(i);
    }
    EXPECT_EQ(prompts, (std::vector<int>{5, 15, 35}));
    // After a restart both fields are back at their starting values, so the next prompt comes at
    // the fifth request again.
    newProcess(); // neither counter is stored
    EXPECT_EQ(handler().mRateAppCount, 0);
    EXPECT_EQ(handler().mRateAppFactor, 5);
}

// Each round is one run of the program: it reads the stored count, adds one on Initialize and
// writes it back on a pause. The direct ad is requested from the sixth launch on.
TEST_F(HandlerTest, LaunchCounterAcrossRuns) {
    auto directAdRequested = [&](engine::LogCapture& cap) {
        return cap.contains(".....Editor Mode....Show_DirectFullScreen_Ads 1");
    };
    for (int launch = 1; launch <= 7; ++launch) {
        SCOPED_TRACE(launch);
        newProcess();
        // Turned off first, so the check below passes only if Initialize turns it on.
        engine::Host::setKeepScreenAwake(false);
        engine::LogCapture cap;
        handler().SendRequest(T::Initialize);
        EXPECT_EQ(handler().mLaunchAdsCount, launch);
        EXPECT_TRUE(engine::Host::keepScreenAwake());
        EXPECT_TRUE(cap.contains(".....Editor Mode....Hide_Banner_Ads "));
        EXPECT_EQ(directAdRequested(cap), launch >= 6);
        EXPECT_EQ(engine::Preferences::getInt("mLaunchAdsCount"), launch - 1); // memory only until a pause
        engine->sendApplicationPause(true);
        engine->sendApplicationPause(false);
        EXPECT_EQ(engine::Preferences::getInt("mLaunchAdsCount"), launch);
        if (launch == 3) {
            // A run that never initialises must not write its zero over the stored count.
            newProcess();
            handler().SendRequest(T::Show_Banner_Top_Ads);
            engine->sendApplicationPause(true);
            engine->sendApplicationQuit();
            // Launch 4 builds on this 3. Had the idle run stored its zero, that launch would count
            // as 1 and the ads would start later.
            EXPECT_EQ(engine::Preferences::getInt("mLaunchAdsCount"), 3);
        }
    }
    // Saving again on quit writes the same 7; storing the count does not raise it.
    engine->sendApplicationQuit();
    EXPECT_EQ(engine::Preferences::getInt("mLaunchAdsCount"), 7);
}

// Instance() follows the engine that is current, so inside each block it gives the handler of the
// engine created there, not the fixture's.
TEST_F(HandlerTest, EachEngineHasItsOwnHandlerAndOneThatCarriesTheLaunchOnDoesNotInitialiseAgain) {
    handler().SendRequest(T::Initialize);
    ASSERT_TRUE(handler().isInitialized());
    {
        // Another launch's engine in the same process: its own handler, initialised by its own request.
        engine::Engine other;
        EXPECT_FALSE(gd::ExternalInterfaceHandler::Instance()->isInitialized());
        gd::ExternalInterfaceHandler::Instance()->SendRequest(T::Initialize);
        EXPECT_TRUE(gd::ExternalInterfaceHandler::Instance()->isInitialized());
    }
    {
        // An engine that carries this launch on (an online run's): the host is initialised already.
        engine::Engine next;
        // Has to be set before Initialize is sent. The request then skips the whole start-up, so
        // the count stays 0 and the launch is not counted twice.
        engine::Application::setContinuesLaunch(true);
        engine::LogCapture cap;
        gd::ExternalInterfaceHandler::Instance()->SendRequest(T::Initialize);
        EXPECT_EQ(0, gd::ExternalInterfaceHandler::Instance()->mLaunchAdsCount);
        EXPECT_FALSE(cap.contains(".....Editor Mode....Hide_Banner_Ads ")) << "no second start-up";
    }
    // With the inner engines gone, Instance() gives the fixture's handler again, its count
    // untouched by their requests.
    EXPECT_TRUE(handler().isInitialized());
    EXPECT_EQ(1, handler().mLaunchAdsCount);
}

// Compares the full list of logged texts, so a write must log exactly one line, with the name of
// the value.
TEST_F(HandlerTest, BackgroundAdsPropertyLogsEachWrite) {
    engine::LogCapture cap;
    handler().setExternalBackGroundAds(gd::eEXTERNAL_BackGround_FullAds::Deactivate);
    handler().setExternalBackGroundAds(gd::eEXTERNAL_BackGround_FullAds::Activate);
    EXPECT_EQ(cap.texts(),
              (std::vector<std::string>{"Background Ads Status : Deactivate", "Background Ads Status : Activate"}));
}

// Only a stored 1 reads as on: the 2 written here reads as off, as does a missing entry.
TEST_F(HandlerTest, LocalNotificationFlagIsStoredAsOneOrZero) {
    EXPECT_FALSE(gd::ExternalInterfaceHandler::IsLocalNotificationEnabled());
    gd::ExternalInterfaceHandler::setIsLocalNotificationEnabled(true);
    EXPECT_EQ(engine::Preferences::getInt("ExternalLocalNotification"), 1);
    engine::Preferences::setInt("ExternalLocalNotification", 2);
    EXPECT_FALSE(gd::ExternalInterfaceHandler::IsLocalNotificationEnabled());
}

// The base handler takes the picture but writes no file, even with a path set. The null renderer
// gives it a 64 by 48 screen to capture.
TEST_F(HandlerTest, BaseScreenshotIsCapturedAndReleasedWithoutSaving) {
    engine->addSystem(engine::createRenderSystem(engine::RenderMode::Null, 64, 48));
    std::string path = ::testing::TempDir() + "/base_shot.png";
    // A file left by an earlier run would make the check at the end fail.
    std::remove(path.c_str());
    handler().ScreenShotPath(path);
    engine::LogCapture cap;
    handler().CaptureScreenShot();
    EXPECT_TRUE(cap.contains("screenshot capture Called"));
    // Gives the capture, and any late file write, several frames to finish before the disk is
    // checked.
    for (int i = 0; i < 20; ++i) engine->step(0.02f);
    EXPECT_FALSE(std::filesystem::exists(path));
}

// --- Loading overlay ---

struct OverlayTest : gdtest::BridgeFixture {
    // Borrowed pointer: the engine owns the system once it is added, so this is valid only as long
    // as that engine lives.
    engine::UISystem* ui = nullptr;
    void SetUp() override {
        auto ui_ = std::make_unique<engine::UISystem>();
        ui = ui_.get();
        engine->addSystem(std::move(ui_));
        // Odd sizes make the halves end in .5, so a whole-number division in the layout shows up
        // in the expected values.
        engine::Screen::setSize(1281, 721);
    }
};

// The background is centred: x is 640.5 - 150.5 = 490 and y is 360.5 - 100.5 = 260. The indicator
// sits around the pivot, which lies 20 pixels above the middle of the screen, 360.5 - 20 = 340.5.
TEST_F(OverlayTest, RectanglesPivotAndSpeedFollowTheScreenAndPictureSizes) {
    gdtest::putTexture("bg", 301, 201);
    gdtest::putTexture("loading_indicator", 65, 33);
    handler().SendRequest(T::Initialize);
    gd::ExternalInterfaceHandler& h = handler();
    EXPECT_EQ(h.rect1, engine::Rect(1281 / 2.f - 301 / 2.f, 721 / 2.f - 201 / 2.f, 301, 201));
    EXPECT_FLOAT_EQ(h.pivotPoint.x, 640.5f);
    EXPECT_FLOAT_EQ(h.pivotPoint.y, 340.5f);
    // Width halved by integer division (32, not 32.5); height by exact division.
    EXPECT_EQ(h.rect2, engine::Rect(640.5f - 32, 340.5f - 16.5f, 65, 33));
    // Degrees per second: the turning test below multiplies it by the frame time.
    EXPECT_EQ(h.speed, 200);
    EXPECT_FALSE(h.isLoadingScreenOn());
}

// With a frame time of 0.25 s each frame adds 200 * 0.25 = 50 degrees. The three frames are
// therefore drawn at 0, 50 and 100 while rotAngle already reads 50, 100 and 150.
TEST_F(OverlayTest, IndicatorTurnsBySpeedTimesFrameTimeDrawnAtTheAngleBeforeTheIncrease) {
    gdtest::putTexture("bg", 300, 200);
    gdtest::putTexture("loading_indicator", 64, 64);
    handler().SendRequest(T::Initialize);
    handler().SendRequest(T::StartLoadingScreen);
    gd::ExternalInterfaceHandler& h = handler();
    float expectedAngle = 0;
    for (int frame = 0; frame < 3; ++frame) {
        engine->step(0.25f);
        float drawnAt = expectedAngle;
        expectedAngle += 200 * engine::Time::deltaTime();
        EXPECT_NEAR(h.rotAngle, expectedAngle, 1e-3);
        // Background first, indicator second, so the indicator is drawn on top and is found at
        // index 1.
        ASSERT_EQ(ui->guiQuads().size(), 2u);
        // The background is upright; the indicator's corners are rect2's turned about the pivot.
        const engine::ScreenQuad& q = ui->guiQuads()[1];
        float a = drawnAt * 3.14159265f / 180.f, c = std::cos(a), s = std::sin(a);
        engine::Rect r = h.rect2;
        engine::Vector2 tl{r.x, r.y};
        // Turns the top left corner of rect2 about the pivot. Since y grows downwards here, a
        // positive angle turns clockwise on the screen.
        engine::Vector2 p{h.pivotPoint.x + c * (tl.x - h.pivotPoint.x) - s * (tl.y - h.pivotPoint.y),
                          h.pivotPoint.y + s * (tl.x - h.pivotPoint.x) + c * (tl.y - h.pivotPoint.y)};
        // GUI rectangles count y from the top and the quads from the bottom, hence the flip by the
        // screen height of 721.
        engine::Vector2 expectedBottomLeftOrigin{p.x, 721 - p.y};
        bool found = false;
        // Accepts a match with any corner, so the test does not depend on the order in which the
        // quad lists them.
        for (const engine::Vector2& corner : q.corners)
            found |= std::abs(corner.x - expectedBottomLeftOrigin.x) < 0.05f &&
                     std::abs(corner.y - expectedBottomLeftOrigin.y) < 0.05f;
        EXPECT_TRUE(found) << "frame " << frame;
    }
    // Both quads, background included, are gone from the next frame on.
    handler().SendRequest(T::StopLoadingScreen);
    engine->step(0.25f);
    EXPECT_TRUE(ui->guiQuads().empty());
}

// The pictures are a side matter of start-up: when one is missing, Initialize logs it and still
// counts the launch, here from 5 to 6, and requests the ad due from the sixth launch.
TEST_F(OverlayTest, MissingPictureSkipsTheOverlayButInitialiseStillCompletes) {
    gdtest::putTexture("loading_indicator", 64, 64); // "bg" is missing
    engine::Preferences::setInt("mLaunchAdsCount", 5);
    engine::LogCapture cap;
    handler().SendRequest(T::Initialize);
    EXPECT_TRUE(cap.containsPart("loading overlay off: picture 'bg'"));
    EXPECT_EQ(handler().mLaunchAdsCount, 6);
    EXPECT_TRUE(cap.contains(".....Editor Mode....Show_DirectFullScreen_Ads 1"));
    // Turning the screen on is accepted but draws nothing, not even the indicator whose picture
    // does exist.
    handler().SendRequest(T::StartLoadingScreen);
    engine->step(0.25f);
    EXPECT_TRUE(ui->guiQuads().empty());
}

// The overlay is set up by Initialize, so before that StartLoadingScreen has nothing to draw and
// must not fail. Other requests do not need Initialize and answer as usual.
TEST_F(OverlayTest, RequestsBeforeInitializeWorkAndTheOverlayDrawsNothing) {
    gdtest::Answers a;
    handler().SendRequest(T::Send_Score, "100", a.callback());
    EXPECT_EQ(a.got.size(), 1u);
    handler().SendRequest(T::StartLoadingScreen);
    engine->step(0.25f);
    EXPECT_TRUE(ui->guiQuads().empty());
}

} // namespace
