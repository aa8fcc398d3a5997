// The service stand-ins (a log line and an events-file line per call), FirebaseManager's
// dependency check, and share and rate through a recording share target.
#include "tests/framework/remote/RecordingServices.h"

#include <fstream>
#include <future>
#include <thread>

#include "engine/core/GameObject.h"
#include "framework/analytics/FirebaseManager.h"
#include "framework/analytics/ServiceStandIns.h"
#include "framework/social/Share.h"
#include "framework/strings/Strings.h"

namespace {

std::vector<nlohmann::json> eventLines() {
    std::vector<nlohmann::json> out;
    std::ifstream in(gd::ServiceEvents::path());
    // parse throws on a malformed line, so a half-written record fails the test instead of being
    // skipped.
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

struct RecordingTarget final : gd::ShareTarget {
    std::vector<std::string>* calls;
    bool clipboard = true;
    bool opens = true;
    bool shareLink(const std::string& text) override {
        calls->push_back("share " + text);
        return clipboard;
    }
    std::string sharedNotice() const override { return "shared"; }
    bool openUrl(const std::string& url) override {
        calls->push_back("open " + url);
        return opens;
    }
};

class Services : public gdtest::RemoteTest {
protected:
    void TearDown() override {
        // The installed target points into this fixture's calls, so it is taken out before the
        // fixture goes away.
        gd::ShareTargets::install(nullptr);
        RemoteTest::TearDown();
    }
    gd::share* makeShare(bool clipboard = true) {
        auto t = std::make_unique<RecordingTarget>();
        // The target is filled in before the move below, after which t is empty.
        t->calls = &calls;
        t->clipboard = clipboard;
        gd::ShareTargets::install(std::move(t));
        auto* s = e().createGameObject("Share")->addComponent<gd::share>();
        s->apiData = std::make_shared<gd::APIData>();
        s->apiData->shareURL = "https://share.example/gobbledorf";
        return s;
    }
    std::vector<std::string> calls;
};

} // namespace

TEST_F(Services, StandInsLogAndKeepEveryCall) {
    engine::LogCapture cap;
    gd::StandInSingular singular;
    gd::StandInAdjust adjust;
    singular.initialize();
    singular.sendEvent("GreenEye");
    adjust.start("tok", true);
    adjust.trackEvent("kvr362");
    {
        gd::StandInFirebase firebase;
        firebase.logEvent("login");
    }
    EXPECT_TRUE(singular.isInitialized());
    EXPECT_TRUE(cap.contains("Singular (stand-in): send event GreenEye"));
    EXPECT_TRUE(cap.contains("Adjust (stand-in): start app tok in sandbox"));
    EXPECT_TRUE(cap.contains("Firebase (stand-in): log event login"));
    auto lines = eventLines();
    // One line per call in call order: 0 initialize, 1 sendEvent, 2 start, 3 trackEvent, 4 login.
    // It is an ASSERT because the indexing below would run past a shorter list.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1]["service"], "Singular");
    EXPECT_EQ(lines[1]["operation"], "sendEvent");
    EXPECT_EQ(lines[1]["value"], "GreenEye");
    EXPECT_EQ(lines[4]["value"], "login");
    EXPECT_TRUE(lines[0]["time"].is_string());
}

// The answer comes from another thread, and before the engine that asked has ended: here it
// waits until that engine's objects are gone, and the engine's end still waits for it.
TEST_F(Services, StandInDependencyCheckAnswersFromAnotherThreadBeforeItsEngineEnds) {
    struct Releaser : engine::Component {
        std::promise<void>* release = nullptr;
        void onDestroy() override { release->set_value(); }
    };
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    e().createGameObject("Releaser")->addComponent<Releaser>()->release = &release;
    std::thread::id caller = std::this_thread::get_id(), answered;
    gd::StandInFirebase firebase;
    firebase.checkAndFixDependencies([&answered, gate](bool ok) {
        gate.wait();
        EXPECT_TRUE(ok);
        answered = std::this_thread::get_id();
    });
    newEngine(); // the engine that asked is gone, and its task with it
    EXPECT_NE(answered, std::thread::id()) << "answered";
    EXPECT_NE(answered, caller);
}

TEST_F(Services, FirebaseManagerLogsLoginOnlyWhenAvailable) {
    for (bool available : {true, false}) {
        // The flag is static and shared by every RecordingFirebase, so it is set before the new
        // engine's manager runs its check. Since take() empties the record, the second round sees
        // only its own calls.
        gdtest::RecordingFirebase::available = available;
        newEngine();
        e().createGameObject("Firebase")->addComponent<gd::FirebaseManager>();
        e().step(0.02f);
        auto expected = available ? std::vector<std::string>{"Firebase check", "Firebase login"}
                                  : std::vector<std::string>{"Firebase check"};
        EXPECT_EQ(services->take(), expected);
    }
}

TEST_F(Services, ShareCopiesTheLinkAtTheEndOfTheFrame) {
    gd::share* s = makeShare();
    engine::LogCapture cap;
    s->OnAndroidTextSharingClick();
    EXPECT_TRUE(calls.empty()) << "waits for the end of the frame";
    // The click only schedules the share; this step reaches the end of the frame, where the link
    // is handed to the target.
    e().step(0.02f);
    EXPECT_EQ(calls, std::vector<std::string>{"share https://share.example/gobbledorf"});
}

TEST_F(Services, ShareThatFailsShowsTheLinkInstead) {
    // With false the target still receives the link but reports failure, and the component then
    // puts the link in its message.
    gd::share* s = makeShare(false);
    engine::LogCapture cap;
    s->OnAndroidTextSharingClick();
    e().step(0.02f);
    EXPECT_TRUE(cap.containsPart("could not be shared; it is https://share.example/gobbledorf"));
}

TEST_F(Services, DesktopShareWithoutVideoReportsFailure) {
    gd::ShareTargets::install(nullptr); // the desktop target; no SDL video in tests
    // Built by hand because makeShare() would install the recording target over the desktop one.
    auto* s = e().createGameObject("Share")->addComponent<gd::share>();
    s->apiData = std::make_shared<gd::APIData>();
    s->apiData->shareURL = "https://share.example/x";
    engine::LogCapture cap;
    s->OnAndroidTextSharingClick();
    e().step(0.02f);
    EXPECT_TRUE(cap.containsPart("could not be shared"));
}

TEST_F(Services, RateOpensTheStorePageOfThePackageAndSaysSoOnScreen) {
    gd::share* s = makeShare();
    s->RateUs();
    const std::string page = "https://play.google.com/store/apps/details?id=com.korvangames.gobbledorf";
    EXPECT_EQ(calls, std::vector<std::string>{"open " + page});
    EXPECT_EQ(gd::Strings::text("rate.opened"), s->notice());
    // Where the browser cannot be opened, the notice gives the address instead.
    static_cast<RecordingTarget&>(gd::ShareTargets::current()).opens = false;
    s->RateUs();
    EXPECT_EQ(gd::Strings::format("rate.failed", {{"link", page}}), s->notice());
}

TEST_F(Services, RateRefusesBadAddressesAndPackages) {
    gd::share* s = makeShare();
    struct Case {
        const char* store;
        const char* package;
    };
    // Each row spoils one part: a scheme that is not a web address, an empty address, a package
    // whose & would add a second query parameter, and an empty package.
    for (const Case& c :
         {Case{"file:///etc/passwd", "com.x"}, Case{"", "com.x"}, Case{"https://store.example/details", "com.x&evil=1"},
          Case{"https://store.example/details", ""}}) {
        engine::Settings::set("storeAppDetailsUrl", c.store);
        engine::Settings::set("packageId", c.package);
        engine::LogCapture cap;
        s->RateUs();
        // calls is not cleared between rounds, so an address opened in one round also fails the
        // later ones.
        EXPECT_TRUE(calls.empty()) << c.store << " " << c.package;
        EXPECT_TRUE(cap.containsPart("rate: ")) << c.store << " " << c.package;
    }
}
