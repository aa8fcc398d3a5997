// The loading scene and the ad-status read: replies, failures, the mends (any stored status but
// 1 reads again; a reply that is not an "ads" object takes the failure path), a stall, and a
// table of bad replies.
#include "tests/framework/remote/RecordingServices.h"

#include "engine/core/GameObject.h"
#include "framework/ads/GameAdsHandler.h"
#include "framework/ads/LoadingSceneTest.h"

using gdtest::RestStore;

namespace {

// Runs the loading scene against a local REST store and checks what a player's launch would leave
// behind: the game scene reached, the recorded status, the log and the requests the store saw. A
// test sets the address and the reply or fault first, then calls startLoadingScene, which steps
// frames until the game scene is asked for. Preferences outlive newEngine, so a second launch in
// the same test sees the status stored by the first.
class AdStatus : public gdtest::RemoteTest {
protected:
    // Builds the loading scene's behaviour and runs it until the game scene is asked for.
    void startLoadingScene() {
        e().createGameObject("LoadingScene")->addComponent<gd::LoadingSceneTest>();
        // The limit of 200 turns a launch that hangs into reached = false instead of a test that
        // never returns, so callers have to check reached.
        reached = stepUntil([this] { return gameSceneLoaded(); }, 200);
    }
    // A new launch with empty preferences whose ad-status address answers `reply` with 200.
    void freshLaunchAnswering(const std::string& reply) {
        // A status of 1 left by the launch before would make this one skip the read, and the reply
        // under test would never be fetched.
        engine::Preferences::reset();
        newEngine();
        configure(store.baseUrl() + "ads.json", "", "");
        store.setCustomReply(200, reply);
    }
    // Judges by the log line the request writes, so the capture must exist before
    // startLoadingScene runs.
    bool initializeSent(const engine::LogCapture& cap) const {
        return cap.containsPart(".....Editor Mode....Initialize");
    }
    int status() const { return engine::Preferences::getInt("GameAdsStatusUpdate", 0); }

    RestStore store;
    bool reached = false;
};

} // namespace

TEST_F(AdStatus, RepliesThatCountInitialiseTheBridgeAndRecordTheStatus) {
    struct Case {
        const char* reply;
        const char* logged; // the "ads" text, or nullptr for none
    };
    // A bare JSON null counts as an answer although it is not an object: the status is recorded
    // and no text is logged. Booleans are logged capitalised and strings without their quotes.
    const Case cases[] = {
        {"null", nullptr},
        {R"({"ads": true})", "True"},
        {R"({"ads": false, "other": 1})", "False"},
        {R"({"ads": "on"})", "on"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        freshLaunchAnswering(c.reply);
        engine::LogCapture cap;
        startLoadingScene();
        EXPECT_TRUE(reached);
        EXPECT_TRUE(cap.containsPart(".....Editor Mode....Hide_Banner_Ads"));
        EXPECT_TRUE(initializeSent(cap));
        EXPECT_EQ(status(), 1);
        EXPECT_EQ(loaded, std::vector<std::string>{"Gobbledorf"});
        if (c.logged) {
            EXPECT_TRUE(cap.contains(c.logged));
        }
    }
}

// An ad-status reply is logged masked like the server document, in debug mode and out of it.
TEST_F(AdStatus, SecretsInTheReplyNeverReachTheLog) {
    const std::string key = "KEY-a1b2c3d4", secret = "SECRET-z9y8x7";
    const std::string replies[] = {
        R"({"ads": {"SingularAPIKey": "KEY-a1b2c3d4"}})",
        R"({"ads": "SECRET-z9y8x7", "SingularSecretKey": "SECRET-z9y8x7"})",
        R"({"ads": true, "doc": {"SingularAPIKey": "KEY-a1b2c3d4", "SingularSecretKey": "SECRET-z9y8x7"}})",
    };
    for (bool debug : {false, true}) {
        for (const std::string& reply : replies) {
            SCOPED_TRACE(reply);
            freshLaunchAnswering(reply);
            engine::LogCapture cap;
            gd::GameAdsHandler::Instance()->_DebugMode = debug;
            startLoadingScene();
            EXPECT_TRUE(reached);
            for (const std::string& line : cap.texts())
                for (const std::string& s : {key, secret})
                    EXPECT_EQ(line.find(s.substr(0, 5)), std::string::npos) << line;
        }
    }
}

TEST_F(AdStatus, NetworkFailureLoadsTheGameAndTheNextStartReadsAgain) {
    configure(store.baseUrl() + "ads.json", "", "");
    store.setFault(RestStore::Fault::Error500);
    engine::LogCapture cap;
    startLoadingScene();
    EXPECT_TRUE(reached);
    EXPECT_FALSE(initializeSent(cap));
    // The failure leaves the status unrecorded, and that is what makes the next launch read again.
    EXPECT_EQ(status(), 0);

    store.setFault(RestStore::Fault::Null);
    newEngine();
    startLoadingScene();
    EXPECT_TRUE(reached);
    // Two reads for two launches: the failed read was not repeated within its own launch.
    EXPECT_EQ(store.hitCount("GET"), 2);
    EXPECT_EQ(status(), 1);
}

TEST_F(AdStatus, RefusedStalledAndDrippingServersStillReachTheGameScene) {
    for (auto fault : {RestStore::Fault::Refuse, RestStore::Fault::Stall, RestStore::Fault::Drip}) {
        SCOPED_TRACE(static_cast<int>(fault));
        // Each fault gets its own server, so a connection left hanging by one pass cannot disturb
        // the next.
        RestStore local;
        engine::Preferences::reset();
        newEngine();
        configure(local.baseUrl() + "ads.json", "", "");
        local.setFault(fault);
        engine::LogCapture cap;
        startLoadingScene();
        EXPECT_TRUE(reached);
        EXPECT_FALSE(initializeSent(cap));
        EXPECT_EQ(status(), 0);
    }
}

TEST_F(AdStatus, NoAddressMeansNoRequestAndTheGameLoads) {
    engine::LogCapture cap;
    startLoadingScene();
    EXPECT_TRUE(reached);
    EXPECT_EQ(store.hits().size(), 0u);
    EXPECT_EQ(status(), 0);
}

TEST_F(AdStatus, RecordedStatusSkipsTheRead) {
    configure(store.baseUrl() + "ads.json", "", "");
    // With 1 stored, the bridge is initialised straight away and the store sees no request.
    engine::Preferences::setInt("GameAdsStatusUpdate", 1);
    engine::LogCapture cap;
    startLoadingScene();
    EXPECT_TRUE(reached);
    EXPECT_TRUE(initializeSent(cap));
    EXPECT_TRUE(store.hits().empty());
}

TEST_F(AdStatus, AnyStoredStatusButOneReadsAgain) {
    configure(store.baseUrl() + "ads.json", "", "");
    store.setFault(RestStore::Fault::Null);
    for (int stored : {2, -1, 7}) {
        // Stored before the new engine is built, so the launch finds it as a leftover from an
        // earlier run.
        engine::Preferences::setInt("GameAdsStatusUpdate", stored);
        newEngine();
        startLoadingScene();
        EXPECT_TRUE(reached) << stored;
        EXPECT_EQ(status(), 1) << stored;
    }
    engine::Preferences::setString("GameAdsStatusUpdate", "1");
    newEngine();
    startLoadingScene();
    EXPECT_TRUE(reached);
    // Three launches from the loop and one for the text make four reads.
    EXPECT_EQ(store.hitCount("GET"), 4) << "a text where a number belongs reads as 0";
}

TEST_F(AdStatus, BadRepliesTakeTheFailurePath) {
    // Nested deeply enough to exhaust the stack of a parser that recurses without a limit.
    std::string deep = std::string(5000, '[') + std::string(5000, ']');
    // The second entry states its length because it begins with a zero byte, where construction
    // from a plain C string would stop: 4 escaped bytes and 7 letters make 11. Several later
    // entries are valid JSON and are refused for not being an object with "ads".
    const std::string cases[] = {
        "",
        std::string("\x00\xff\xfe\x01garbage", 11),
        R"({"ads": tru)",
        R"({"nothing": 1})",
        "[1, 2, 3]",
        "\"ads\"",
        "true",
        "12",
        deep,
        R"({"ads": 1} trailing)",
    };
    for (const std::string& reply : cases) {
        SCOPED_TRACE(reply.substr(0, 40));
        freshLaunchAnswering(reply);
        engine::LogCapture cap;
        startLoadingScene();
        EXPECT_TRUE(reached);
        EXPECT_FALSE(initializeSent(cap));
        EXPECT_EQ(status(), 0);
        EXPECT_TRUE(cap.containsPart("ad status reply ignored"));
    }
}

TEST_F(AdStatus, OddButWellFormedAdsValuesAreOnlyLogged) {
    // The kind of value does not matter as long as "ads" is present: even null, or an integer too
    // large for 64 bits, records the status.
    const std::string cases[] = {
        R"({"ads": [1, {"x": null}]})",
        R"({"ads": 1e308})",
        R"({"ads": -99999999999999999999999})",
        R"({"ads": null})",
        "{\"ads\": \"" + std::string(200000, 'x') + "\"}",
    };
    for (const std::string& reply : cases) {
        SCOPED_TRACE(reply.substr(0, 40));
        freshLaunchAnswering(reply);
        engine::LogCapture cap;
        startLoadingScene();
        EXPECT_TRUE(reached);
        EXPECT_EQ(status(), 1);
        for (auto& line : cap.texts()) EXPECT_LT(line.size(), 2000u) << "outside text is cut for the log";
    }
}
