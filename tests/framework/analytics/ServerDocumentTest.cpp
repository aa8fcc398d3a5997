// ServerReqData: the server document copied into APIData, test mode, the mend that only a
// success status with an object counts, secrets kept out of the log, and a table of bad
// documents; APIData's strict loader.
#include "tests/framework/remote/RecordingServices.h"
#include "tests/support/AssetRoots.h"

#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "framework/ads/AdLayer.h"
#include "framework/analytics/Integration.h"
#include "framework/analytics/ServerReqData.h"

namespace P = engine::Preferences;
using gdtest::RestStore;

namespace {

// Each launching test serves one reply from a local RestStore, runs a fresh engine in which
// Integration and ServerReqData share a single APIData, and then looks at that object, the
// preferences, the recorded service calls or the log. The APIData belongs to the fixture, so it
// outlives the engines and keeps its values when a test launches several times. The last two tests
// use no server: one loads the shipped asset through the registry, the other calls APIData::read
// directly on small JSON values.
class ServerDocument : public gdtest::RemoteTest {
protected:
    void SetUp() override {
        RemoteTest::SetUp();
        api = std::make_shared<gd::APIData>();
        // Nonzero seeds separate the two outcomes: a copied document overwrites them, while a
        // rejected one leaves 7 and 9 in place.
        api->SingularTime = 7;
        api->SingularAdCount = 9;
        api->shareURL = "https://editor.example/";
    }
    // One launch with Integration and ServerReqData reading `url`, run until done.
    void launch(const std::string& url, bool testMode = false) {
        // The address is configured before the engine and its components exist, and both
        // components receive the APIData before settle() runs any frames. What ServerReqData
        // writes is therefore what Integration reads.
        configure("", "", url);
        newEngine();
        auto* obj = e().createGameObject("RemoteServices");
        obj->addComponent<gd::Integration>()->apiData = api;
        auto* s = obj->addComponent<gd::ServerReqData>();
        s->apiData = api;
        s->TestMode = testMode;
        settle();
    }
    // The file name has to match the "config" key that the tests pass to store.put().
    std::string docUrl() const { return store.baseUrl() + "config.json"; }

    RestStore store;
    std::shared_ptr<gd::APIData> api;
};

} // namespace

TEST_F(ServerDocument, MembersAreCopiedByNameAndAbsentOnesGiveZero) {
    // Several members land in fields of another name: Time goes to SingularTime, URL to shareURL
    // and TestingCount to TestingAdCount. A member without a matching field is skipped and does
    // not spoil the document.
    store.put("config", {{"SingularAPIKey", "k"},
                         {"SingularSecretKey", "s"},
                         {"Time", 30},
                         {"SingularAdCount", 2},
                         {"AdjustId", "adj"},
                         {"AdjustTime", 59},
                         {"AdjustAdCount", 3},
                         {"URL", "https://share.example/"},
                         {"KochavaTime", 10},
                         {"TestingCount", 4},
                         {"TestingTime", 5},
                         {"unknown", "ignored"}});
    launch(docUrl());
    EXPECT_EQ(api->SingularAPIKey, "k");
    EXPECT_EQ(api->SingularSecretKey, "s");
    EXPECT_EQ(api->SingularTime, 30);
    EXPECT_EQ(api->SingularAdCount, 2);
    EXPECT_EQ(api->AdjustId, "adj");
    EXPECT_EQ(api->AdjustTime, 59);
    EXPECT_EQ(api->KochavaTime, 10);
    EXPECT_EQ(api->TenjinTime, 0) << "absent member";
    EXPECT_EQ(api->Sandbox, 0);
    EXPECT_EQ(api->TenjinId, "");
    EXPECT_EQ(api->shareURL, "https://share.example/");
    EXPECT_EQ(api->TestingAdCount, 4);
    EXPECT_EQ(api->TestingTime, 5);
    // The second argument is what getString returns for a missing key, so any other result proves
    // that something was stored under "Adjust".
    EXPECT_NE(P::getString("Adjust", "FirstTime"), "FirstTime") << "Initialized ran after the document";
}

TEST_F(ServerDocument, TestModeRegistersEveryDeviceAndStartsAtTheFirstAd) {
    // In test mode the two Testing values replace the per-service limits: TestingCount 1 becomes
    // SingularAdCount 1, and TestingTime 59 becomes KochavaTime 59, although the document names
    // neither field.
    store.put("config", {{"TestingTime", 59}, {"TestingCount", 1}, {"AdjustId", "adj"}});
    launch(docUrl(), true);
    for (const char* key : {"Singular", "Kochava", "Tenjin", "Adjust"})
        EXPECT_EQ(P::getString(key), "Registered") << key;
    EXPECT_EQ(api->SingularAdCount, 1);
    EXPECT_EQ(api->KochavaTime, 59);
    // Discards the calls recorded during the launch, so the list below holds only what closing the
    // ad causes. With an ad count of 1, this first ad already reaches the limit.
    services->take();
    gd::Ads::fullScreenAdClosed();
    EXPECT_EQ(services->take(),
              (std::vector<std::string>{"Singular init", "Singular GreenEye", "Firebase Blackeye",
                                        "Adjust start adj production", "Adjust kvr362", "Firebase whiteeye"}));
}

TEST_F(ServerDocument, UnusableRepliesChangeNothingAndStartNothing) {
    // Marks Singular as unlocked beforehand, so that the empty call list checked for each case
    // means the bad reply held back even a service that was ready to start.
    P::setInt("SingularRegInit", 1);
    // status and body are used only with Fault::Custom; the other faults carry 0 and an empty
    // string as fillers.
    struct Case {
        RestStore::Fault fault;
        int status;
        std::string body;
    };
    // The number rows sit just outside what a 32-bit int can hold: 4294967296 is 2^32 and would
    // wrap to 0, and -2147483649 is one below the minimum. 1e400 is too large even for a double.
    // The binary body passes its length of 4 because its first byte is zero, and a plain C string
    // would end there. The 503 row has a well-formed object, so only its status can rule it out.
    const Case cases[] = {
        {RestStore::Fault::Refuse, 0, ""},
        {RestStore::Fault::Stall, 0, ""},
        {RestStore::Fault::Error500, 0, ""},
        {RestStore::Fault::Huge, 0, ""},
        {RestStore::Fault::Custom, 503, R"({"Time": 0})"},
        {RestStore::Fault::Custom, 404, "{}"},
        {RestStore::Fault::Null, 0, ""},
        {RestStore::Fault::Malformed, 0, ""},
        {RestStore::Fault::Custom, 200, ""},
        {RestStore::Fault::Custom, 200, std::string("\x00\xff{\x01", 4)},
        {RestStore::Fault::Custom, 200, "[1, 2]"},
        {RestStore::Fault::Custom, 200, R"("text")"},
        {RestStore::Fault::Custom, 200, std::string(10000, '[') + std::string(10000, ']')},
        {RestStore::Fault::Custom, 200, R"({"Time": "30"})"},
        {RestStore::Fault::Custom, 200, R"({"Time": 2.5})"},
        {RestStore::Fault::Custom, 200, R"({"Time": 4294967296})"},
        {RestStore::Fault::Custom, 200, R"({"Time": -2147483649})"},
        {RestStore::Fault::Custom, 200, R"({"SingularAPIKey": 12})"},
        {RestStore::Fault::Custom, 200, R"({"URL": null})"},
        {RestStore::Fault::Custom, 200, R"({"Sandbox": true})"},
        {RestStore::Fault::Custom, 200, R"({"Time": 1e400})"},
        // 200 replies without what the registration is decided on.
        {RestStore::Fault::Custom, 200, "{}"},
        {RestStore::Fault::Custom, 200, R"({"error": "Permission denied"})"},
        {RestStore::Fault::Custom, 200, R"({"Time": 30, "SingularAdCount": 2, "AdjustTime": 5})"},
    };
    for (const Case& c : cases) {
        // The body is cut to 30 characters because the nested-array case is 20000 long; the fault
        // number tells the cases with empty bodies apart.
        SCOPED_TRACE(c.body.substr(0, 30) + " fault " + std::to_string(static_cast<int>(c.fault)));
        RestStore local;
        if (c.fault == RestStore::Fault::Custom)
            local.setCustomReply(c.status, c.body);
        else
            local.setFault(c.fault);
        launch(local.baseUrl() + "config.json");
        // The seeds are not restored between cases, so one reply that was wrongly accepted also
        // makes the cases after it fail. Look at the first failing trace.
        EXPECT_EQ(api->SingularTime, 7);
        EXPECT_EQ(api->SingularAdCount, 9);
        EXPECT_EQ(api->shareURL, "https://editor.example/");
        EXPECT_EQ(P::getString("Singular", "FirstTime"), "FirstTime");
        EXPECT_TRUE(services->take().empty()) << "not even an unlocked service starts";
    }
}

TEST_F(ServerDocument, NoAddressReadsNothing) {
    engine::LogCapture cap;
    launch("");
    EXPECT_TRUE(cap.contains("server document not read (no address set)"));
    EXPECT_EQ(api->SingularTime, 7);
}

TEST_F(ServerDocument, SecretsNeverReachTheLog) {
    // The bodies below repeat these two texts literally, so a change here has to be made there
    // too, or the search would look for text that is never sent.
    const std::string key = "KEY-a1b2c3d4", secret = "SECRET-z9y8x7";
    const std::string padding(600, 'p');
    // The secrets appear as plain members, nested, under a harmless name, as a member name, beside
    // a wrongly typed value and in an object that lacks its closing brace. The last two bodies put
    // a secret just past offset 500 (7 + 500 + 9 = 516 in the first of them), where shortening the
    // text could leave part of it behind.
    const std::string bodies[] = {
        R"({"SingularAPIKey": "KEY-a1b2c3d4", "SingularSecretKey": "SECRET-z9y8x7", "Time": 3})",
        R"({"nested": {"SingularAPIKey": "KEY-a1b2c3d4"}, "list": [{"SingularSecretKey": "SECRET-z9y8x7"}]})",
        R"({"SingularAPIKey": "KEY-a1b2c3d4", "URL": "KEY-a1b2c3d4", "SECRET-z9y8x7": 1, "SingularSecretKey": "SECRET-z9y8x7"})",
        R"({"SingularAPIKey": "KEY-a1b2c3d4", "SingularSecretKey": "SECRET-z9y8x7", "Time": "bad"})",
        R"({"SingularAPIKey": "KEY-a1b2c3d4", "SingularSecretKey": "SECRET-z9y8x7")",
        "{\"a\": \"" + std::string(500, 'p') + "\", \"b\": \"KEY-a1b2c3d4\", \"SingularAPIKey\": \"KEY-a1b2c3d4\"}",
        "{\"aaa\": \"" + std::string(480, 'p') +
            "\", \"SingularSecretKey\": \"SECRET-z9y8x7\", \"zz\": \"SECRET-z9y8x7" + padding + "\"}",
    };
    // Failed replies are tried as well, since an error message may quote the body too.
    for (int status : {200, 500}) {
        for (const std::string& body : bodies) {
            SCOPED_TRACE(body.substr(0, 60));
            RestStore local;
            local.setCustomReply(status, body);
            engine::LogCapture cap;
            launch(local.baseUrl() + "config.json");
            for (const std::string& line : cap.texts()) {
                // Looks for every prefix of five characters or more, from "KEY-a" to the whole
                // key, so a secret cut off partway is found as well as a complete one.
                for (const std::string& s : {key, secret})
                    for (std::size_t n = 5; n <= s.size(); ++n)
                        EXPECT_EQ(line.find(s.substr(0, n)), std::string::npos) << line;
            }
            // Only the first body contains this text. It is a good document, so its masked form
            // must appear in the log; otherwise logging nothing at all would pass the test.
            if (status == 200 && body.find("\"Time\": 3") != std::string::npos) {
                EXPECT_TRUE(cap.containsPart("json{"));
                EXPECT_TRUE(cap.containsPart("\"SingularAPIKey\":\"***\""));
            }
        }
    }
}

TEST_F(ServerDocument, ShippedConfigurationLoadsThroughTheRegistry) {
    gdtest::AssetRoots roots(GD_CONTENT_DIR);
    std::string error;
    auto shipped = engine::Assets::load<gd::APIData>("APIData", &error);
    ASSERT_TRUE(shipped) << error;
    EXPECT_FALSE(shipped->SingularTriggerLevelReached.empty());
    // The two lists are parallel, one event name per level threshold; the reader test below
    // expects unequal lengths to be refused.
    EXPECT_EQ(shipped->SingularTriggerLevelReached.size(), shipped->FirebaseTriggeredLevelReachedEventname.size());
    EXPECT_FALSE(shipped->shareURL.empty());
}

TEST_F(ServerDocument, ConfigurationReaderNamesWhatIsWrong) {
    struct Case {
        nlohmann::json doc;
        const char* errorPart;
    };
    // The braces build JSON values: a list of name and value pairs becomes an object, whereas {1,
    // "x"} becomes an array because 1 cannot be a member name.
    const Case cases[] = {
        {{{"SingularTim", 1}}, "unknown member 'SingularTim'"},
        {{{"SingularTime", "1"}}, "'SingularTime' should be a 32-bit integer"},
        {{{"isAdEnabled", 1}}, "'isAdEnabled' should be true or false"},
        {{{"AdCount", {1, "x"}}}, "'AdCount' should hold only 32-bit integers"},
        {{{"AdCount", {1, 2}}, {"AdCountEventName", {"a"}}}, "'AdCount' and 'AdCountEventName' differ"},
        {{{"SingularTriggerLevelReached", {1}}}, "level thresholds"},
        {{{"kochavaTriggerSessionReached", {1}}, {"FirebaseTriggeredSessionReachedEventname", {"a"}}},
         "session thresholds"},
        {nlohmann::json::array(), "expected a JSON object"},
    };
    for (const Case& c : cases) {
        gd::APIData a;
        std::string err = a.read(c.doc, "APIData.json");
        EXPECT_NE(err.find(c.errorPart), std::string::npos) << c.doc.dump() << " -> " << err;
        // rfind with position 0 can match only at the start, so this checks that the message
        // begins with the source name given to read().
        EXPECT_EQ(err.rfind("APIData.json: ", 0), 0u) << err;
    }
}
