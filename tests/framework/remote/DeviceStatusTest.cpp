// The device-status record: the one write of {"installed":true}, no write when installed, a
// failed write, identifiers that need encoding or are missing, bad records, and the stable
// device identifier.
#include "RecordingServices.h"

#include <fstream>

#include "engine/core/GameObject.h"
#include "framework/remote/DeviceIdentifier.h"

using gdtest::RestStore;

namespace {

// Runs gd::PostURL against a loopback document store and checks what it reads, writes and
// remembers. Each start() builds a new engine on the same preferences, reads the record at
// response/<device>/<game>.json and, when "installed" is the boolean false, writes true back. A
// successful write sets the preference IdCallUpdate to 1, and that flag stops the requests of
// later starts. The tests therefore look at three things together: the store's request counts, the
// flag and the captured log.
class DeviceStatus : public gdtest::RemoteTest {
protected:
    void SetUp() override {
        // The base goes first: it resets the settings and the identifier source, and would undo
        // the two calls below.
        RemoteTest::SetUp();
        // Only the device address is set; the other two features stay off, so each request in the
        // store belongs to the device record.
        configure("", store.baseUrl() + "response/", "");
        // Reads the member at call time, so a test can change deviceId right up to start().
        gd::PostURL::setDeviceIdSource([this] { return deviceId; });
    }
    // One start: a PostURL for game "gobbledorf", run until its requests are done.
    void start() {
        newEngine();
        auto* p = e().createGameObject("PostURL")->addComponent<gd::PostURL>();
        p->_GameId = "gobbledorf";
        settle();
    }
    // 0 also stands for a flag that was never written.
    int idCall() const { return engine::Preferences::getInt("IdCallUpdate", 0); }

    RestStore store;
    std::string deviceId = "dev42";
};

} // namespace

TEST_F(DeviceStatus, NotInstalledRecordIsWrittenOnceAndNeverReadAgain) {
    store.put("response/dev42/gobbledorf", {{"clicked", true}, {"installed", false}});
    engine::LogCapture cap;
    start();
    ASSERT_EQ(store.hitCount("POST"), 1);
    auto post = store.hits().back();
    EXPECT_EQ(post.path, "/response/dev42/gobbledorf.json");
    // The write is a POST that asks to be treated as a PATCH, so the store merges it; "clicked"
    // surviving below depends on that.
    EXPECT_EQ(post.query, "x-http-method-override=PATCH");
    EXPECT_EQ(post.body, R"({"installed":true})");
    EXPECT_EQ(store.get("response/dev42/gobbledorf"), (nlohmann::json{{"clicked", true}, {"installed", true}}));
    EXPECT_TRUE(cap.contains(store.baseUrl() + "response/dev42/gobbledorf.json"));
    EXPECT_TRUE(cap.contains("False"));
    EXPECT_TRUE(cap.contains("Start Update"));
    EXPECT_TRUE(cap.containsPart("WWW Ok!: "));
    EXPECT_EQ(idCall(), 1);

    start();
    // The two are the read and the write of the first start; the flag stops even the read in the
    // second.
    EXPECT_EQ(store.hits().size(), 2u) << "no request at the next start";
}

TEST_F(DeviceStatus, RecordIsReadFromTheGamesServerWhenOnlyItsAddressIsSet) {
    configure("", "", "");
    // Must follow configure(), which replaces all settings. With no device address of its own, the
    // record is looked up under v1/docs/ on this server.
    engine::Settings::set("serverBaseUrl", store.baseUrl());
    store.put("v1/docs/response/dev42/gobbledorf", {{"clicked", false}, {"installed", false}});
    start();
    ASSERT_EQ(store.hitCount("POST"), 1);
    EXPECT_EQ(store.hits().front().path, "/v1/docs/response/dev42/gobbledorf.json");
    EXPECT_EQ(store.get("v1/docs/response/dev42/gobbledorf"),
              (nlohmann::json{{"clicked", false}, {"installed", true}}));
}

// Whatever a record or the write's reply carries, the secrets of the server document never
// reach the log: the reply line and the "installed" line are masked the same way.
TEST_F(DeviceStatus, SecretsInRecordsAndRepliesNeverReachTheLog) {
    const std::string key = "KEY-a1b2c3d4", secret = "SECRET-z9y8x7";
    // The values appear beside the flag, nested, copied under an unrelated name and inside
    // "installed" itself, so masking by field name alone would not be enough.
    const nlohmann::json records[] = {
        {{"installed", false}, {"SingularAPIKey", key}, {"SingularSecretKey", secret}},
        {{"installed", false}, {"doc", {{"SingularSecretKey", secret}}}, {"copy", secret}},
        {{"installed", {{"SingularAPIKey", key}}}},
        {{"installed", {{"SingularAPIKey", key}, {"again", key}}}, {"clicked", secret}, {"SingularSecretKey", secret}},
    };
    for (const nlohmann::json& record : records) {
        SCOPED_TRACE(record.dump());
        // Clears IdCallUpdate; after the first record's successful write, the later ones would
        // otherwise not be read at all.
        engine::Preferences::reset();
        store.put("response/dev42/gobbledorf", record);
        engine::LogCapture cap;
        start();
        // Looks for the first five characters only, "KEY-a" and "SECRE", so a shortened value is
        // found as well. The search is case-sensitive, so the field names in a log line do not
        // match.
        for (const std::string& line : cap.texts())
            for (const std::string& s : {key, secret}) EXPECT_EQ(line.find(s.substr(0, 5)), std::string::npos) << line;
    }
    // The first two records hold a plain false and lead to a write; in the other two "installed"
    // is an object, which does not count as false.
    EXPECT_TRUE(store.hitCount("POST") >= 2) << "the write happened and its reply was logged";
}

TEST_F(DeviceStatus, WriteCompletesWhenTheLoadingSceneIsLeftMeanwhile) {
    store.put("response/dev42/gobbledorf", {{"installed", false}});
    newEngine();
    // Built by hand instead of through start(), which would settle before the scene change could
    // be asked for.
    e().createGameObject("PostURL")->addComponent<gd::PostURL>()->_GameId = "gobbledorf";
    e().loadScene("Gobbledorf"); // at the end of the first frame, while the read is running
    settle();
    EXPECT_EQ(loaded, std::vector<std::string>{"Gobbledorf"});
    EXPECT_EQ(store.hitCount("POST"), 1);
    EXPECT_EQ(idCall(), 1);
}

TEST_F(DeviceStatus, InstalledOrAbsentRecordIsOnlyReadAndReadAgainNextStart) {
    // The null value stands for an absent record: nothing is put in the store for it.
    for (nlohmann::json record : {nlohmann::json{{"installed", true}}, nlohmann::json()}) {
        SCOPED_TRACE(record.dump());
        // A store for each case, so that its counts start at zero.
        RestStore local;
        configure("", local.baseUrl() + "response/", "");
        if (!record.is_null()) local.put("response/dev42/gobbledorf", record);
        start();
        start();
        // One read per start: without a write the flag stays 0, so the next start asks again.
        EXPECT_EQ(local.hitCount("GET"), 2);
        EXPECT_EQ(local.hitCount("POST"), 0);
        EXPECT_EQ(idCall(), 0);
    }
}

TEST_F(DeviceStatus, FailedWriteLeavesTheFlagAndTriesAgainNextStart) {
    store.put("response/dev42/gobbledorf", {{"installed", false}});
    store.failPosts(true);
    engine::LogCapture cap;
    start();
    EXPECT_TRUE(cap.contains("WWW Error: HTTP 500"));
    EXPECT_EQ(idCall(), 0);
    store.failPosts(false);
    start();
    // The failed attempt counts too: one POST from each start. The record still said false, so the
    // second start had reason to write.
    EXPECT_EQ(store.hitCount("POST"), 2);
    EXPECT_EQ(idCall(), 1);
}

TEST_F(DeviceStatus, IdentifiersAreEncodedWhereTheyEnterThePath) {
    // The slash would add a path level, "?" and "#" would cut the path short, and ".." could climb
    // out of the folder; the two last bytes are one UTF-8 letter and are encoded one by one.
    deviceId = "a/b c?d#..\xC3\xA9";
    start();
    // A single read: there is no record at this path, so nothing is written.
    ASSERT_EQ(store.hits().size(), 1u);
    EXPECT_EQ(store.hits()[0].target, "/response/a%2Fb%20c%3Fd%23%2E%2E%C3%A9/gobbledorf.json");
}

TEST_F(DeviceStatus, MissingIdentifierSkipsTheStepWithOneLine) {
    deviceId = "";
    engine::LogCapture cap;
    start();
    EXPECT_TRUE(store.hits().empty());
    EXPECT_TRUE(cap.containsPart("device status skipped: no device identifier"));
}

TEST_F(DeviceStatus, NoBaseAddressMeansNoRequest) {
    // This also clears serverBaseUrl, so there is no second address to fall back on.
    configure("", "", "");
    start();
    EXPECT_TRUE(store.hits().empty());
    EXPECT_EQ(idCall(), 0);
}

TEST_F(DeviceStatus, BadRecordsAreIgnored) {
    // Only the JSON boolean false may trigger the write; the text "false", 0 and an object holding
    // false may not. The last body stays under the 1048576-byte limit, so it is its type that
    // rules it out, not its size.
    const std::string cases[] = {
        "",
        std::string("\x00\x01\xff", 3),
        R"({"installed": fals)",
        "[false]",
        R"({"clicked": true})",
        R"({"installed": "false"})",
        R"({"installed": 0})",
        R"({"installed": {"value": false}})",
        std::string(3000, '[') + std::string(3000, ']'),
        "{\"installed\": \"" + std::string(300000, 'F') + "\"}",
    };
    for (const std::string& body : cases) {
        SCOPED_TRACE(body.substr(0, 40));
        store.setCustomReply(200, body);
        start();
        // The store is shared by the loop, so this covers the bodies before as well.
        EXPECT_EQ(store.hitCount("POST"), 0);
        EXPECT_EQ(idCall(), 0);
    }
}

TEST_F(DeviceStatus, FaultsOnTheReadChangeNothing) {
    for (auto fault : {RestStore::Fault::Error500, RestStore::Fault::Stall, RestStore::Fault::Huge,
                       RestStore::Fault::Malformed, RestStore::Fault::Null, RestStore::Fault::Refuse}) {
        SCOPED_TRACE(static_cast<int>(fault));
        RestStore local;
        // With a normal reply this record would lead to a write, so the missing POST is due to the
        // fault alone.
        local.put("response/dev42/gobbledorf", {{"installed", false}});
        configure("", local.baseUrl() + "response/", "");
        local.setFault(fault);
        start();
        EXPECT_EQ(local.hitCount("POST"), 0);
        EXPECT_EQ(idCall(), 0);
    }
}

TEST_F(DeviceStatus, DeviceIdentifierIsMadeOnceAndKept) {
    std::string first = gd::DeviceIdentifier::get();
    ASSERT_EQ(first.size(), 32u);
    // Only lower-case hex digits, 32 of them.
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(gd::DeviceIdentifier::get(), first);
    // Inside the fixture's private data folder, so running the tests leaves the user's own
    // identifier alone.
    EXPECT_EQ(gd::DeviceIdentifier::path(), (dataDir_ / "gobbledorf" / "device-id").string());
    {
        // The inner block closes the stream, so the text is on disk before get() reads the file.
        std::ofstream damaged(gd::DeviceIdentifier::path(), std::ios::trunc);
        damaged << "not an id\n";
    }
    // A file that holds no valid identifier is replaced by a new one, and the last check shows
    // that the new one is kept. It also means that get() looks at the file again and does not just
    // repeat a remembered value.
    std::string replaced = gd::DeviceIdentifier::get();
    EXPECT_EQ(replaced.size(), 32u);
    EXPECT_NE(replaced, first);
    EXPECT_EQ(gd::DeviceIdentifier::get(), replaced);
}
