// HTTP client against the loopback document store: replies, posts, every fault mode, address
// checks, and a routine that waits for a request while frames go on.
#include <gtest/gtest.h>

#include <limits>

#include "RestStore.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/net/Http.h"

using engine::Http::get;
using gdtest::RestStore;

namespace {

// One-second limits let the faults that never finish a reply end quickly. They stay far below the
// 20 seconds that finish() allows, so the client's own limit should be what ends a stalled
// request.
engine::HttpOptions quick() {
    engine::HttpOptions o;
    o.connectTimeoutSeconds = 1.0f;
    o.totalTimeoutSeconds = 1.0f;
    return o;
}

// Blocks the test until the request is done. The wait uses EXPECT because gtest's ASSERT macros
// cannot be used in a function that returns a value, so a request that overruns is reported and
// its result is still read.
engine::HttpResult finish(const engine::HttpRequest& r) {
    EXPECT_TRUE(r.waitFor(std::chrono::seconds(20)));
    return r.result();
}

} // namespace

TEST(Http, GetReturnsStoredDocumentOrNull) {
    RestStore store;
    store.put("ads/status", {{"ads", true}});
    auto hit = finish(get(store.baseUrl() + "ads/status.json", quick()));
    EXPECT_TRUE(hit.ok()) << hit.error;
    EXPECT_EQ(hit.status, 200);
    EXPECT_EQ(hit.body, R"({"ads":true})");
    // The store answers an unknown path with status 200 and the text null, so a missing document
    // counts as a successful request.
    auto miss = finish(get(store.baseUrl() + "nothing/here.json", quick()));
    EXPECT_TRUE(miss.ok());
    EXPECT_EQ(miss.body, "null");
}

TEST(Http, PostSendsBodyAndStoreMerges) {
    RestStore store;
    store.put("dev/game", {{"clicked", true}, {"installed", false}});
    // The store compares the whole query with this exact text; any other POST to a document gets
    // status 405.
    auto r = finish(engine::Http::post(store.baseUrl() + "dev/game.json?x-http-method-override=PATCH",
                                       R"({"installed":true})", "application/json", quick()));
    EXPECT_TRUE(r.ok()) << r.error;
    // "clicked" was not posted, so it must survive the merge, while "installed" changes from false
    // to true.
    EXPECT_EQ(store.get("dev/game"), (nlohmann::json{{"clicked", true}, {"installed", true}}));
    // ASSERT stops the test here when nothing arrived, because the next lines index the first hit.
    ASSERT_EQ(store.hits().size(), 1u);
    EXPECT_EQ(store.hits()[0].method, "POST");
    EXPECT_EQ(store.hits()[0].body, R"({"installed":true})");
}

TEST(Http, ExtraHeadersAreSentAndMalformedOnesRefusedBeforeSending) {
    RestStore store;
    engine::HttpOptions o = quick();
    o.headers = {"Authorization: Bearer abc123"};
    EXPECT_TRUE(finish(get(store.baseUrl() + "doc.json", o)).ok());
    EXPECT_TRUE(finish(engine::Http::post(store.baseUrl() + "doc.json?x-http-method-override=PATCH", "{}",
                                          "application/json", o))
                    .ok());
    ASSERT_EQ(store.hits().size(), 2u);
    EXPECT_EQ(store.hits()[0].authorization, "Bearer abc123");
    EXPECT_EQ(store.hits()[1].authorization, "Bearer abc123");
    // One bad header per rule: a line break that would start a second header, a missing colon, an
    // empty name and a space inside the name.
    for (const char* bad : {"Authorization: Bearer a\r\nX-Injected: 1", "NoColon", ": empty name", "Bad Name: x"}) {
        o.headers = {bad};
        auto r = get(store.baseUrl() + "doc.json", o);
        // There is no wait before this check: a refused request must come back already finished.
        EXPECT_TRUE(r.isDone()) << "refused at once: " << bad;
        EXPECT_FALSE(r.result().ok());
        EXPECT_EQ(r.result().error.find("Bearer"), std::string::npos) << "the value stays out of the error";
    }
    // Still the two hits from the valid requests, so none of the four bad ones reached the server.
    EXPECT_EQ(store.hits().size(), 2u);
}

TEST(Http, EveryFaultEndsInAFailureOrAPlainReply) {
    struct Case {
        RestStore::Fault fault;
        bool ok;
        const char* errorPart;
    };
    // An empty errorPart matches any error text, since find("") returns 0, so Refuse only has to
    // fail. "edirect" matches with either case of the first letter. Malformed is expected to
    // succeed because the client hands over the body without parsing it.
    const Case cases[] = {
        {RestStore::Fault::Refuse, false, ""},          {RestStore::Fault::Stall, false, "timed out"},
        {RestStore::Fault::Drip, false, "timed out"},   {RestStore::Fault::Error500, false, "HTTP 500"},
        {RestStore::Fault::Huge, false, "larger than"}, {RestStore::Fault::Redirect, false, "edirect"},
        {RestStore::Fault::Malformed, true, ""},        {RestStore::Fault::Null, true, ""},
    };
    for (const Case& c : cases) {
        // Each case needs its own store: Refuse shuts the server down, and nothing starts it
        // again.
        RestStore store;
        // This document is sent as {"ads":"x"}, 11 bytes. Drip waits 300 ms before each one, about
        // 3.3 seconds in all, which is well past the one-second total limit.
        store.put("doc", {{"ads", "x"}});
        store.setFault(c.fault);
        auto r = finish(get(store.baseUrl() + "doc.json", quick()));
        SCOPED_TRACE(static_cast<int>(c.fault));
        EXPECT_EQ(r.ok(), c.ok) << r.error;
        EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << "error: " << r.error;
        if (c.fault == RestStore::Fault::Error500) {
            EXPECT_EQ(r.status, 500);
        }
        if (c.fault == RestStore::Fault::Huge) {
            // The part received before the limit was hit must not be handed to the caller.
            EXPECT_TRUE(r.body.empty());
        }
    }
}

TEST(Http, BodyLimitIsASetting) {
    RestStore store;
    // Stored as a JSON string, so the two quotes make the body 102 bytes: too long for a limit of
    // 50, within one of 200.
    store.put("doc", std::string(100, 'x'));
    engine::HttpOptions o = quick();
    o.maxBodyBytes = 50;
    EXPECT_FALSE(finish(get(store.baseUrl() + "doc.json", o)).ok());
    o.maxBodyBytes = 200;
    EXPECT_TRUE(finish(get(store.baseUrl() + "doc.json", o)).ok());
}

TEST(Http, OnlyHttpAndHttpsAddressesAreFetched) {
    struct Case {
        const char* url;
        bool allowed;
    };
    // The refused rows cover an empty address, other schemes, a missing scheme and a raw space.
    // The last row shows that the scheme is matched without regard to case.
    const Case cases[] = {
        {"", false},
        {"ftp://127.0.0.1/x.json", false},
        {"file:///etc/passwd", false},
        {"gopher://127.0.0.1/", false},
        {"127.0.0.1/x.json", false},
        {"http://127.0.0.1/a b.json", false},
        {"http://127.0.0.1/x.json", true},
        {"HTTPS://example.com/x.json", true},
    };
    for (const Case& c : cases) {
        // checkUrl returns an empty string for an acceptable address and otherwise a message.
        // Accepted addresses are only checked here, never fetched, so the test needs no outside
        // network.
        EXPECT_EQ(engine::Http::checkUrl(c.url).empty(), c.allowed) << c.url;
        if (!c.allowed) {
            auto r = get(c.url, quick());
            EXPECT_TRUE(r.isDone()) << "refused at once: " << c.url;
            EXPECT_FALSE(r.result().ok());
        }
    }
}

TEST(Http, HttpsToAPlainServerFailsTheHandshake) {
    RestStore store;
    std::string url = store.baseUrl();
    // Replaces the leading "http" only, keeping host and port, so a TLS client meets a server that
    // speaks plain HTTP.
    url.replace(0, 4, "https");
    auto r = finish(get(url + "doc.json", quick()));
    EXPECT_FALSE(r.ok());
}

TEST(Http, UrlEncodeKeepsOnlyUnreservedCharacters) {
    EXPECT_EQ(engine::Http::urlEncode("abcXYZ019-_~"), "abcXYZ019-_~");
    EXPECT_EQ(engine::Http::urlEncode("a/b c?d#e"), "a%2Fb%20c%3Fd%23e");
    // Dots are encoded as well, so a ".." passed as a name does not appear literally in the path.
    EXPECT_EQ(engine::Http::urlEncode(".."), "%2E%2E");
    // One accented letter is two bytes in UTF-8, and each byte gets its own escape.
    EXPECT_EQ(engine::Http::urlEncode("\xC3\xA9"), "%C3%A9");
}

namespace {
// Runs one request from a routine and records when it resumed. The request is a local of the
// coroutine, so it lives on in the coroutine frame while the routine is suspended at co_await.
class Fetcher : public engine::Component {
public:
    std::string url;
    bool resumed = false;
    int frameAtResume = -1;
    engine::HttpResult result;
    void start() override { startRoutine(run()); }
    engine::Routine run() {
        engine::HttpRequest r = get(url, quick());
        co_await r.wait();
        resumed = true;
        frameAtResume = engine::Time::frameCount();
        result = r.result();
    }
};
} // namespace

TEST(Http, RoutineWaitsWithoutBlockingFrames) {
    RestStore store;
    store.setFault(RestStore::Fault::Stall);
    engine::Engine e;
    auto* f = e.createGameObject("Fetcher")->addComponent<Fetcher>();
    // Set after addComponent, so the test relies on start() running no earlier than the first
    // step.
    f->url = store.baseUrl() + "doc.json";
    // The steps advance game time by 0.1 seconds without sleeping, so they should finish long
    // before the request's one-second limit.
    for (int i = 0; i < 5; ++i) e.step(0.02f);
    EXPECT_EQ(engine::Time::frameCount(), 5);
    EXPECT_FALSE(f->resumed) << "a stalled server cannot have answered";
    // Blocks in real time until the client gives up on the stalled request. No frame runs
    // meanwhile, so the routine can resume only in the step that follows, which is frame 6.
    ASSERT_TRUE(engine::Http::waitIdle(std::chrono::seconds(20)));
    e.step(0.02f);
    EXPECT_TRUE(f->resumed);
    EXPECT_EQ(f->frameAtResume, 6);
    EXPECT_FALSE(f->result.ok());
}

// Time-outs that would reach curl as 0 ms ("no limit") or overflow its long are clamped, so a
// stalling server still ends the request.
TEST(Http, TimeOutsOutOfRangeAreClampedAndStillEndTheRequest) {
    RestStore store;
    store.setFault(RestStore::Fault::Stall);
    // 0.0001 seconds is 0.1 ms, which becomes 0 when cut to whole milliseconds. NaN compares false
    // with every number, so a range check has to be written with it in mind.
    const float bad[] = {0.0001f, 0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN()};
    for (float seconds : bad) {
        engine::HttpOptions o;
        o.connectTimeoutSeconds = 1.0f;
        o.totalTimeoutSeconds = seconds;
        // If a limit were lost, the stalled request would run on, and the 20-second wait in
        // finish() would report it.
        engine::HttpResult r = finish(get(store.baseUrl() + "doc.json", o));
        EXPECT_NE(r.error.find("timed out"), std::string::npos) << seconds << ": " << r.error;
    }
}
