// The Windows variant's events and ad spacing, the Android variant's screenshot for sharing and
// its notifications, and the diagnostic panel on the host-less handler.
#include <filesystem>

#include "engine/core/Assets.h"
#include "engine/core/Layout.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"
#include "engine/ui/UISystem.h"
#include "framework/host/AndroidInterfaceHandler.h"
#include "framework/host/Test.h"
#include "framework/host/WINRTInterfaceHandler.h"
#include "tests/framework/host/HostFixture.h"
#include "tests/support/AssetRoots.h"

namespace {

using T = gd::eEXTERNAL_REQ_TYPE;

// The factory is set before the first handler() call of a test, so Instance() has it when it makes
// the handler. If the handler is still of another type, the ASSERT in SetUp ends the test before
// its body runs. Every event the handler raises goes into events in the order raised.
struct WinrtTest : gdtest::BridgeFixture {
    gd::WINRTInterfaceHandler* winrt = nullptr;
    std::vector<std::pair<T, std::string>> events;
    void SetUp() override {
        gdtest::BridgeFixture::SetUp();
        gd::ExternalInterfaceHandler::setVariantFactory(
            [](engine::GameObject& o) { return o.addComponent<gd::WINRTInterfaceHandler>(); });
        winrt = dynamic_cast<gd::WINRTInterfaceHandler*>(&handler());
        ASSERT_NE(winrt, nullptr);
        winrt->OnSendRequestEvent.add([this](T t, const std::string& s) { events.emplace_back(t, s); });
    }
    int adEvents() {
        int n = 0;
        // The comparison adds 1 for an ad event and 0 for any other.
        for (auto& e : events) n += e.first == T::Show_FullScreen_Ads;
        return n;
    }
};

// runUntil moves the game clock in 0.25 s frames. The requests at 31, 60 and 62 s give one event,
// none, then a second. The refused request at 60 must not restart the wait: if it did, the one at
// 62 would come 2 s after it and the count would stay at 1.
TEST_F(WinrtTest, FullScreenAdEventsAreSpacedByMoreThanThirtySeconds) {
    runUntil(29);
    // The return value does not tell whether an event was raised: the next test expects false from
    // types that do raise one. The event count is what proves the refusal.
    EXPECT_FALSE(winrt->SendRequest(T::Show_FullScreen_Ads, "1"));
    EXPECT_EQ(adEvents(), 0); // none in the first 30 s after start
    runUntil(31);
    winrt->SendRequest(T::Show_FullScreen_Ads, "1");
    EXPECT_EQ(adEvents(), 1);
    runUntil(60); // 29 s later
    winrt->SendRequest(T::Show_FullScreen_Ads, "1");
    EXPECT_EQ(adEvents(), 1);
    runUntil(62); // 31 s after the last event
    winrt->SendRequest(T::Show_FullScreen_Ads, "1");
    EXPECT_EQ(adEvents(), 2);
}

TEST_F(WinrtTest, HostTypesRaiseTheEventOthersDoNothingAndEveryRequestReplacesTheCallBack) {
    // The full-screen ad is left out because its event also depends on the clock. The loop runs
    // through the types by rising value, so the expected list below has to be in enum order too.
    for (int i = 0; i < gd::kExternalReqTypeCount; ++i) {
        T t = static_cast<T>(i);
        if (t != T::Show_FullScreen_Ads) {
            EXPECT_FALSE(winrt->SendRequest(t, "x"));
        }
    }
    std::vector<T> raised;
    for (auto& e : events) raised.push_back(e.first);
    EXPECT_EQ(raised,
              (std::vector<T>{T::Show_Banner_Top_Ads, T::Show_Banner_Bottom_Ads, T::Hide_Banner_Ads, T::Send_Score,
                              T::Send_Achievement, T::Show_Score, T::Show_Achievement, T::ShowPopup, T::LikeOnFacebook,
                              T::ShareOnTwitter, T::MoreGames, T::ApplicationQuit, T::sendLiveTileNotify}));
    EXPECT_FALSE(winrt->isInitialized());
    gdtest::Answers a;
    // The video request leaves its call-back waiting for an answer. MicStatus comes without one
    // and takes its place, so the "Reward_true" passed to Receiver finds nobody to tell and a.got
    // stays empty.
    winrt->SendRequest(T::Show_Video_Ads, "1", a.callback());
    winrt->SendRequest(T::MicStatus); // no call-back: clears the pending one
    winrt->Receiver("Reward_true");
    EXPECT_TRUE(a.got.empty());
}

TEST_F(WinrtTest, RemovedListenerIsNotCalled) {
    int calls = 0;
    // add returns the id that remove takes. The first request brings calls to 1; the second comes
    // after the removal and must leave it there.
    int id = winrt->OnSendRequestEvent.add([&](T, const std::string&) { ++calls; });
    winrt->SendRequest(T::MoreGames);
    winrt->OnSendRequestEvent.remove(id);
    winrt->SendRequest(T::MoreGames);
    EXPECT_EQ(calls, 1);
}

// No variant factory is set here, so these tests rely on the default handler being the Android
// one. The cast in android() is to a reference: another type throws std::bad_cast and fails the
// test. The bridge that host points to belongs to ctx.
struct AndroidRecordingTest : gdtest::BridgeFixture {
    engine::RecordingHostBridge* host = nullptr;
    void SetUp() override { host = &ctx.hostCalls(); }
    gd::AndroidInterfaceHandler& android() { return dynamic_cast<gd::AndroidInterfaceHandler&>(handler()); }
};

TEST_F(AndroidRecordingTest, ScreenshotWithAPathIsWrittenAsPngOfTheScreenSizeThenShared) {
    engine->addSystem(engine::createRenderSystem(engine::RenderMode::Null, 96, 54));
    std::string path = ::testing::TempDir() + "/android_shot.png";
    // A picture left by an earlier run would break the check that nothing is written yet, and
    // could later pass for the new one.
    std::filesystem::remove(path);
    android().ScreenShotPath(path);
    android().CaptureScreenShot();
    EXPECT_FALSE(std::filesystem::exists(path)); // taken at the end of the frame
    engine->step(0.02f);
    std::string err;
    auto picture = engine::Texture::loadPng(path, err);
    ASSERT_TRUE(picture) << err;
    EXPECT_EQ(picture->width(), engine::Screen::width());
    EXPECT_EQ(picture->height(), engine::Screen::height());
    EXPECT_TRUE(host->take().empty());
    // 15 frames of 0.02 s make 0.3 s, which covers the 0.2 s wait before sharing with some to
    // spare.
    for (int i = 0; i < 15; ++i) engine->step(0.02f); // 0.2 s later
    EXPECT_EQ(host->take(), std::vector<std::string>{"shareScreen()"});
}

TEST_F(AndroidRecordingTest, ScreenshotWithoutAPathWritesAndSharesNothing) {
    engine->addSystem(engine::createRenderSystem(engine::RenderMode::Null, 96, 54));
    engine::LogCapture cap;
    android().CaptureScreenShot();
    // 20 frames make 0.4 s, twice the wait before sharing, so a share that came late would still
    // be seen.
    for (int i = 0; i < 20; ++i) engine->step(0.02f);
    EXPECT_TRUE(host->take().empty());
    EXPECT_TRUE(cap.containsPart("no screenshot path"));
}

// The fire time is three zeros and then the three numbers as given, without padding: 3, 0, 5
// becomes "0_0_0_3_0_5". In these calls the last int is 1 just where the last argument is true.
TEST_F(AndroidRecordingTest, NotificationNumbersFireTimeTextAndClearAll) {
    android().ScheduleLocalNotification(3, 0, 5, "come back", false, false);
    EXPECT_TRUE(host->take().empty()); // notifications are off by default
    gd::ExternalInterfaceHandler::setIsLocalNotificationEnabled(true);
    engine::LogCapture cap;
    android().ScheduleLocalNotification(3, 0, 5, "come back", false, false);
    android().ScheduleLocalNotification(1, 2, 3, "eggs", false, true);
    android().ScheduleLocalNotification(0, 0, 10, "come back", false, false);
    // The fifth argument asks for the clearing. The cancel call has to come before this call's own
    // notification, or it would take the new one away as well.
    android().ScheduleLocalNotification(24, 0, 0, "eggs", true, false);
    EXPECT_EQ(host->take(), (std::vector<std::string>{
                                "localNotification(String \"0_0_0_3_0_5\", String \"come back\", int 0)",
                                "localNotification(String \"0_0_0_1_2_3\", String \"eggs\", int 1)",
                                "localNotification(String \"0_0_0_0_0_10\", String \"come back\", int 0)",
                                "cancellocalNotification(boolean true)",
                                "localNotification(String \"0_0_0_24_0_0\", String \"eggs\", int 0)",
                            }));
    EXPECT_TRUE(cap.containsPart(" FireDate : 0_0_0_3_0_5"));
    EXPECT_TRUE(cap.containsPart("OriginalData : "));
}

TEST_F(AndroidRecordingTest, WithoutAnInstalledBridgeCallsAreLoggedNotMade) {
    // The handler is fetched while the bridge is still installed and before the capture starts, so
    // the captured log is about the request alone.
    handler();
    engine::Host::install(nullptr);
    engine::LogCapture cap;
    handler().SendRequest(T::MoreGames);
    EXPECT_TRUE(cap.containsPart("host call moreGames skipped: no host bridge installed"));
}

// --- The diagnostic panel on the host-less handler ---

struct PanelTest : gdtest::BridgeFixture {
    gd::Test* panel = nullptr;
    void SetUp() override {
        gdtest::BridgeFixture::SetUp();
        engine::Input::reset();
        engine->addSystem(engine::createRenderSystem(engine::RenderMode::Null, 1280, 720));
        engine->addSystem(std::make_unique<engine::InputSystem>());
        engine->addSystem(std::make_unique<engine::UISystem>());
        // press() turns rows into input coordinates with a fixed height of 720, so the screen must
        // have this size.
        engine::Screen::setSize(1280, 720);
        panel = engine->createGameObject("Panel")->addComponent<gd::Test>();
        engine->step(0.02f);
    }
    // Presses and releases the button at column c, row r (top-left GUI coordinates).
    void press(int c, int r) {
        // These are the left edges of the columns; adding 100 aims inside the button. Rows are 50
        // high and 25 aims at the middle. Column 1, row 2 gives x 310 and y 720 - 125 = 595.
        float x[3] = {0, 210, 410};
        engine::Vector2 at{x[c] + 100, 720 - (r * 50.f + 25)}; // input uses bottom-left origin
        engine::Input::injectPointer(engine::PointerPhase::Down, at);
        // Down and Up each get a frame of their own, so the panel meets them as two separate
        // events.
        engine->step(0.02f);
        engine::Input::injectPointer(engine::PointerPhase::Up, at);
        engine->step(0.02f);
    }
};

TEST_F(PanelTest, InitializesAtCreationAndEachButtonSendsItsRequest) {
    EXPECT_TRUE(gd::ExternalInterfaceHandler::Instance()->isInitialized());
    // Lines must match exactly and in order, and one press may log two. The cases share one panel,
    // so their order counts: the button at column 2, row 6 is a switch, and its first press logs
    // Deactivate, its second Activate.
    struct Case {
        int column, row;
        std::vector<std::string> lines;
    } cases[] = {
        {0, 0, {".....Editor Mode....Send_Score 100", ".....Editor Mode....Send_Score 100.01"}},
        {0, 1, {".....Editor Mode....Send_Score 2_100"}},
        {0, 2, {".....Editor Mode....Send_Achievement 1_80"}},
        {0, 3, {".....Editor Mode....Send_Achievement 1"}},
        {0, 4, {".....Editor Mode....Send_Flurry ssss"}},
        {1,
         0,
         {".....Editor Mode....Show_FullScreen_Ads 1",
          ".....Editor Mode....GoogleAnalyticsEvent AdImpressions_Interstetial_1"}},
        {1, 1, {".....Editor Mode....Show_Banner_Top_Ads "}},
        {1, 2, {".....Editor Mode....Show_Banner_Bottom_Ads "}},
        {1, 3, {".....Editor Mode....Hide_Banner_Ads "}},
        {1, 4, {".....Editor Mode....ShowPopup Test_Displayed"}},
        {1, 5, {".....Editor Mode....Show_Score "}},
        {1, 6, {".....Editor Mode....Show_Achievement "}},
        {1, 7, {".....Editor Mode....LikeOnFacebook "}},
        {1, 8, {".....Editor Mode....ShareOnTwitter "}},
        {1, 9, {".....Editor Mode....MoreGames "}},
        {2, 0, {".....Editor Mode....ApplicationQuit "}},
        {2, 1, {".....Editor Mode....RateApplication "}},
        {2, 2, {".....Editor Mode....Send_Score 100.05"}},
        {2, 3, {"screenshot capture Called"}},
        {2, 4, {".....Editor Mode....Show_Video_Ads ", "ShowVideoAds().....Data Received...true"}},
        {2, 6, {"Background Ads Status : Deactivate"}},
        {2, 6, {"Background Ads Status : Activate"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines[0]);
        // A new capture for each case holds the log of this press alone.
        engine::LogCapture cap;
        press(c.column, c.row);
        std::vector<std::string> got;
        // rfind with position 0 tests whether the text starts with the prefix. Other log lines are
        // ignored, but an extra line with one of these four prefixes fails the case.
        for (auto& t : cap.texts())
            if (t.rfind(".....Editor", 0) == 0 || t.rfind("screenshot", 0) == 0 || t.rfind("ShowVideoAds", 0) == 0 ||
                t.rfind("Background", 0) == 0)
                got.push_back(t);
        EXPECT_EQ(got, c.lines);
    }
}

TEST_F(PanelTest, VideoCallBackFlagsAnAnswerForAnotherType) {
    engine::LogCapture cap;
    // The call-back is called directly with a type that is not the video ad. It still logs the
    // data it got, then reports it as invalid.
    panel->ShowVideoAds(T::Show_Score, "", "true");
    EXPECT_EQ(cap.texts(), (std::vector<std::string>{"ShowVideoAds().....Data Received...true",
                                                     "ShowVideoAds()....Invalid received Data"}));
}

} // namespace

namespace {

// This test has no fixture, so it registers the types itself before the scene is loaded. roots is
// declared before the engine and so outlives it.
TEST(TestPanelScene, LoadsWithThePanel) {
    gd::registerHostTypes();
    engine::registerRenderTypes();
    gdtest::AssetRoots roots(GD_CONTENT_DIR);
    engine::Engine e;
    e.setSceneSource(engine::Layout::sceneSource({}));
    // The result is the error text, empty on success, so a failure prints the reason.
    ASSERT_EQ(e.loadSceneNow("TestPanel"), "");
    engine::GameObject* panel = engine::GameObject::find("TestPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(panel->getComponent<gd::Test>(), nullptr);
    // No fixture resets the handler's process-wide state here, so it is cleared by hand for the
    // tests that follow.
    gd::ExternalInterfaceHandler::resetProcessState();
}

} // namespace
