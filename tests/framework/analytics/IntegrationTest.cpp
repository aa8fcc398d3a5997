// Integration and LevelStats: the registration second rule with the clock injected, later
// launches, the ad-count trigger through the ad layer, StartSDK, level, session and ad-count
// milestones, arrays of unequal length, the single instances, and the games the sessions tell of.
#include "tests/framework/remote/RecordingServices.h"

#include <ctime>
#include <limits>

#include "engine/core/GameObject.h"
#include "framework/ads/AdLayer.h"
#include "framework/analytics/Integration.h"
#include "framework/analytics/LevelStats.h"
#include "framework/session/GameSession.h"

namespace P = engine::Preferences;
using Calls = std::vector<std::string>;

namespace {

// Today at the given local time of day.
engine::Clock::TimePoint localTime(int h, int m, int s) {
    // The date comes from the real clock and only the time of day is replaced. With tm_isdst at
    // -1, mktime works out for itself whether daylight saving applies, so the local hour comes out
    // as asked.
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    tm.tm_hour = h;
    tm.tm_min = m;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

// Every launch in a test shares one preference store and one APIData, while the engine is
// replaced. That is how a test plays a later launch: it calls launch() again and checks what the
// stored values make of it.
class IntegrationTest : public gdtest::RemoteTest {
protected:
    void SetUp() override {
        RemoteTest::SetUp();
        // The second of the minute stays at 30 however long the test runs, so a registration time
        // of 29 misses, while 30 and 59 register.
        engine::Clock::setSource([] { return localTime(12, 0, 30); });
        api = std::make_shared<gd::APIData>();
        // No second is below 0, so -1 keeps a service from registering until a test sets another
        // time.
        api->SingularTime = api->KochavaTime = api->TenjinTime = api->AdjustTime = -1;
        api->SingularAdCount = api->AdjustAdCount = 3;
        api->AdjustId = "tok";
        api->Sandbox = 1;
    }
    // One launch: a new engine with Integration and LevelStats on one object.
    gd::Integration* launch() {
        // The new engine ends the previous launch, so Integration and LevelStats pointers from
        // before this call must not be used again. The data is set before the first frame, and
        // stats is moved to the new launch's counters.
        newEngine();
        auto* obj = e().createGameObject("RemoteServices");
        auto* i = obj->addComponent<gd::Integration>();
        i->apiData = api;
        stats = obj->addComponent<gd::LevelStats>();
        stats->Level_Based_Game = true;
        stats->Session_Based_Game = true;
        e().step(0.02f);
        return i;
    }

    std::shared_ptr<gd::APIData> api;
    gd::LevelStats* stats = nullptr;
};

// A game scene's session as the framework sees it: published when it is made, its game over
// told by the test.
struct PlayedSession : gd::GameSession {
    // Publishing in awake() lets the counters find the session as soon as it is made. The other
    // answers are fixed, since these tests use only the gameOver signal.
    void awake() override { publish(*this); }
    bool running() const override { return false; }
    bool paused() const override { return false; }
    float runningTime() const override { return 0; }
    std::optional<int> score() const override { return 0; }
    int gamesThisLaunch() const override { return 0; }
    void pause() override {}
};

PlayedSession* newSession(engine::Engine& e) { return e.createGameObject("Session")->addComponent<PlayedSession>(); }

} // namespace

TEST_F(IntegrationTest, RegistrationFollowsTheSecondOfTheMinute) {
    // The clock stands at second 30, so 29 is just too early and 30 is the first value that
    // registers.
    for (int time : {29, 30}) {
        SCOPED_TRACE(time);
        // The decision is stored at the first launch, so without this reset the second pass would
        // keep the first pass's "NotRegistered".
        P::reset();
        api->SingularTime = time;
        engine::LogCapture cap;
        launch()->Initialized();
        EXPECT_EQ(P::getString("Singular"), time == 30 ? "Registered" : "NotRegistered");
        EXPECT_EQ(cap.contains("Greeneye"), time == 30);
        EXPECT_EQ(cap.contains("Singular time   30  Singular ad count   3"), time == 30);
        EXPECT_EQ(P::getString("Kochava"), "NotRegistered");
    }
}

TEST_F(IntegrationTest, SecondLaunchKeepsTheDecision) {
    api->SingularTime = 30;
    launch()->Initialized();
    // A decision made afresh with -1 would be "NotRegistered", so finding "Registered" after the
    // next launch proves that the stored one was kept.
    api->SingularTime = -1;
    engine::LogCapture cap;
    launch()->Initialized();
    EXPECT_EQ(P::getString("Singular"), "Registered");
    for (const char* line : {"Singular Not opening first time", "Kochava Not opening first time",
                             "Tenjin Not opening first time", "Adjust Not opening first time"})
        EXPECT_TRUE(cap.contains(line)) << line;
}

TEST_F(IntegrationTest, AdCountTriggerStartsSingularAtTheThresholdOnly) {
    // 59 registers Singular at second 30. Adjust keeps -1 and stays unregistered, which is why no
    // Adjust call appears below.
    api->SingularTime = 59;
    launch()->Initialized();
    // take() hands over the recorded calls and empties the record, so each later check sees only
    // what happened since the last one.
    services->take();
    // These two closed ads bring the count to 1 and 2, below the threshold of 3; the next one
    // reaches it.
    gd::Ads::fullScreenAdClosed();
    gd::Ads::fullScreenAdClosed();
    EXPECT_EQ(services->take(), Calls{});
    engine::LogCapture cap;
    gd::Ads::fullScreenAdClosed();
    EXPECT_EQ(services->take(), (Calls{"Singular init", "Singular GreenEye", "Firebase Blackeye"}));
    EXPECT_TRUE(cap.contains("Singular Initialization"));
    EXPECT_TRUE(cap.contains("GREENEYE"));
    // This stored flag is what lets StartSDK start the service on later launches without another
    // trigger.
    EXPECT_EQ(P::getInt("SingularRegInit"), 1);

    // A launch while "AdClose" is still 3 starts the service once and sends nothing again.
    gd::Integration* again = launch();
    again->Initialized();
    again->StartSDK();
    EXPECT_EQ(services->take(), Calls{"Singular init"});

    gd::Ads::fullScreenAdClosed();
    EXPECT_EQ(services->take(), Calls{}) << "the fourth ad does nothing";
    // The stored count is now 4, so the trigger no longer matches and the single start comes from
    // StartSDK by way of the stored flag.
    gd::Integration* later = launch();
    later->Initialized();
    later->StartSDK();
    EXPECT_EQ(services->take(), Calls{"Singular init"}) << "StartSDK starts an unlocked service";
}

TEST_F(IntegrationTest, ZeroAdCountFiresAtTheFirstLaunch) {
    api->SingularTime = api->AdjustTime = 59;
    // With a threshold of 0 the stored count of 0 already meets it, so both services start and
    // send their events inside Initialized(), before any ad has closed.
    api->SingularAdCount = api->AdjustAdCount = 0;
    engine::LogCapture cap;
    launch()->Initialized();
    EXPECT_EQ(services->take(), (Calls{"Singular init", "Singular GreenEye", "Firebase Blackeye",
                                       "Adjust start tok sandbox", "Adjust kvr362", "Firebase whiteeye"}));
    EXPECT_TRUE(cap.contains("Adjust Init"));
    EXPECT_TRUE(cap.contains("Adjust Event Trigger"));
    EXPECT_EQ(P::getInt("AdjustRegInit"), 1);
}

TEST_F(IntegrationTest, ADeviceRegisteredPastTheThresholdStartsOnceAtTheLaunchThatRegistersIt) {
    // The count is already past the threshold of 3, so a test for equality alone would never start
    // this device. The launch that registers it has to accept a count above the threshold too.
    P::setInt("AdClose", 5);
    api->SingularTime = api->AdjustTime = 59;
    gd::Integration* first = launch();
    first->Initialized();
    first->StartSDK();
    EXPECT_EQ(services->take(), (Calls{"Singular init", "Singular GreenEye", "Firebase Blackeye",
                                       "Adjust start tok sandbox", "Adjust kvr362", "Firebase whiteeye"}))
        << "started by the trigger, not a second time by StartSDK";
    gd::Ads::fullScreenAdClosed();
    EXPECT_EQ(services->take(), Calls{}) << "the next ad sends nothing again";
    // On this launch the device is already registered and the flags are set, so the services start
    // but the one-time events are not sent again.
    gd::Integration* later = launch();
    later->Initialized();
    later->StartSDK();
    EXPECT_EQ(services->take(), (Calls{"Singular init", "Adjust start tok sandbox"}));
}

TEST_F(IntegrationTest, ANegativeAdCountKeepsTheServiceOff) {
    // A plain "count at least threshold" test would pass for 5 against -1, so a negative threshold
    // has to be treated as off, both at launch and when the ad below closes.
    P::setInt("AdClose", 5);
    api->SingularTime = api->AdjustTime = 59;
    api->SingularAdCount = api->AdjustAdCount = -1;
    gd::Integration* i = launch();
    i->Initialized();
    i->StartSDK();
    gd::Ads::fullScreenAdClosed();
    EXPECT_EQ(services->take(), Calls{});
    EXPECT_EQ(P::getInt("SingularRegInit"), 0);
}

TEST_F(IntegrationTest, AdjustStartsInProductionWhenSandboxIsZero) {
    api->Sandbox = 0;
    // Setting the flag directly stands for an earlier launch that had unlocked Adjust. StartSDK
    // then needs neither registration nor an ad, and sends the start without the trigger's events.
    P::setInt("AdjustRegInit", 1);
    launch()->StartSDK();
    EXPECT_EQ(services->take(), Calls{"Adjust start tok production"});
}

TEST_F(IntegrationTest, LevelMilestonesAreSentOncePerDevice) {
    // The four lists are read by index: entry 0 joins level count 1 with fb1, sg1 and ad1, and
    // entry 1 joins count 5 with the rest.
    api->SingularTriggerLevelReached = {1, 5};
    api->FirebaseTriggeredLevelReachedEventname = {"fb1", "fb5"};
    api->SingularTriggerLevelReachedEventname = {"sg1", "sg5"};
    api->AdjustTriggeredLevelReachedEventname = {"ad1", "ad5"};
    launch();
    engine::LogCapture cap;
    stats->UpdateLevelPlayed("", 0);
    EXPECT_EQ(services->take(), (Calls{"Firebase fb1", "Adjust ad1"})) << "Singular is not initialised";
    EXPECT_TRUE(cap.contains("Levels played   1"));
    EXPECT_TRUE(cap.contains("Firebase Level Triggered fb1"));
    // This line is logged although Singular received no call, so the log alone does not show that
    // an event was sent.
    EXPECT_TRUE(cap.contains("Event Level Triggered sg1"));
    // A stored 0 marks a milestone as sent. The default of 1 passed here makes an absent key read
    // as still to be sent.
    EXPECT_EQ(P::getInt("EventLevelReached0", 1), 0);
    EXPECT_EQ(P::getInt("EventLevelReached1", 1), 1);
    // The same name and number count as the same level, so the total stays at 1 and no milestone
    // is looked up again.
    stats->UpdateLevelPlayed("", 0);
    EXPECT_TRUE(cap.contains("level completed previously"));
    EXPECT_EQ(P::getInt("LevelsPlayed"), 1);

    // Counted again on a later launch, with Singular started: every due milestone at once.
    launch();
    EXPECT_EQ(stats->levelsPlayed, 1);
    // Singular gets milestone events only once initialised. The take() that follows drops the init
    // call, so that the check below sees milestones alone.
    gd::AnalyticsServices::singular().initialize();
    services->take();
    // Four levels not played before raise the stored 1 to 5, which reaches the second milestone.
    // The first one is not repeated.
    for (int level = 1; level <= 4; ++level) stats->UpdateLevelPlayed("L", level);
    EXPECT_EQ(services->take(), (Calls{"Firebase fb5", "Singular sg5", "Adjust ad5"}));
    EXPECT_TRUE(cap.contains("Singular Level Triggered sg5"));
}

TEST_F(IntegrationTest, SessionMilestonesCountEveryGameOver) {
    // This one list sets the session thresholds for the Firebase, Singular and Adjust names alike,
    // despite its name.
    api->kochavaTriggerSessionReached = {1, 3};
    api->FirebaseTriggeredSessionReachedEventname = {"s1", "s3"};
    api->SingularTriggerSessionReachedEventname = {"g1", "g3"};
    api->AdjustTriggeredSessionReachedEventname = {"a1", "a3"};
    launch();
    stats->Level_Based_Game = false;
    engine::LogCapture cap;
    // Sessions have no check for repeats, so four identical calls count four. Events go out at 1
    // and 3, and the Singular names are missing because that service was not started.
    for (int i = 0; i < 4; ++i) stats->UpdateLevelPlayed("", 0);
    EXPECT_EQ(services->take(), (Calls{"Firebase s1", "Adjust a1", "Firebase s3", "Adjust a3"}));
    EXPECT_TRUE(cap.contains("Firebase Session Triggered s3"));
    EXPECT_EQ(P::getInt("SessionsPlayed"), 4);
    EXPECT_EQ(P::getInt("LevelsPlayed"), 0);
}

TEST_F(IntegrationTest, AdCountMilestonesFireWheneverTheCountPassesThem) {
    api->AdCount = {1, 5};
    api->AdCountEventName = {"ads1", "ads5"};
    gd::Integration* i = launch();
    // The count must equal an entry: 2 sends nothing although it is past 1. No sent mark is kept,
    // so the second 1 sends ads1 again.
    for (int n : {1, 2, 5, 1}) i->AdcountImpression(n);
    EXPECT_EQ(services->take(), (Calls{"Firebase ads1", "Firebase ads5", "Firebase ads1"}));
}

TEST_F(IntegrationTest, ArraysOfUnequalLengthAreReadUpToTheShorter) {
    api->AdCount = {1, 2, 3};
    api->AdCountEventName = {"one"};
    api->SingularTriggerLevelReached = {1, 1, 1};
    api->FirebaseTriggeredLevelReachedEventname = {"f1", "f2"};
    api->SingularTriggerLevelReachedEventname = {"s1"};
    api->AdjustTriggeredLevelReachedEventname = {"a1", "a2", "a3"};
    gd::Integration* i = launch();
    // The count 2 has a threshold at index 1 but no name there, so it is passed over; only index 0
    // is usable.
    i->AdcountImpression(2);
    i->AdcountImpression(1);
    // All three thresholds equal 1, but the shortest name list has one entry, so only index 0 is
    // read and f2 and a2 are never sent. s1 is missing because Singular was not started.
    i->OnLevelReached(1);
    EXPECT_EQ(services->take(), (Calls{"Firebase one", "Firebase f1", "Adjust a1"}));
}

TEST_F(IntegrationTest, NoIntegrationMeansCountingWithoutMilestones) {
    api->SingularTriggerLevelReached = {1};
    api->FirebaseTriggeredLevelReachedEventname = {"f"};
    api->SingularTriggerLevelReachedEventname = {"s"};
    api->AdjustTriggeredLevelReachedEventname = {"a"};
    // A bare engine is used in place of launch(), so no Integration exists to read the milestones
    // set above, and LevelStats has to cope without one.
    newEngine();
    auto* s = e().createGameObject("Stats")->addComponent<gd::LevelStats>();
    s->Level_Based_Game = s->Session_Based_Game = true;
    s->UpdateLevelPlayed("", 0);
    EXPECT_EQ(P::getInt("LevelsPlayed"), 1);
    EXPECT_EQ(P::getInt("SessionsPlayed"), 1);
    EXPECT_TRUE(services->take().empty());
}

// Stored counters at the largest int stay there instead of wrapping to negative.
TEST_F(IntegrationTest, CountersAtTheirLimitSaturate) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    P::setInt("LevelsPlayed", kMax);
    P::setInt("SessionsPlayed", kMax);
    P::setInt("AdClose", kMax);
    launch();
    stats->Level_Based_Game = stats->Session_Based_Game = true;
    stats->UpdateLevelPlayed("", 0);
    // The returned count must saturate like the stored one, since adding 1 to the largest int
    // would overflow.
    EXPECT_EQ(gd::Ads::fullScreenAdClosed(), kMax);
    for (const char* key : {"LevelsPlayed", "SessionsPlayed", "AdClose"}) EXPECT_EQ(P::getInt(key), kMax) << key;
}

TEST_F(IntegrationTest, SingleInstancesSurviveSceneLoadsAndRefuseCopies) {
    gd::Integration* first = launch();
    // The instance and its object have to outlive the scene they were made in, or the counters
    // would be lost at each load.
    e().loadScene("Gobbledorf");
    e().step(0.02f);
    EXPECT_EQ(gd::Integration::instance.get(), first);
    auto* copyObj = e().createGameObject("Copy");
    copyObj->addComponent<gd::Integration>();
    copyObj->addComponent<gd::LevelStats>();
    // The frames give the engine time to remove the refused object. The last check shows that the
    // whole "Copy" object goes, not just its components.
    e().step(0.02f);
    e().step(0.02f);
    EXPECT_EQ(gd::Integration::instance.get(), first);
    EXPECT_EQ(gd::LevelStats::instance.get(), stats);
    EXPECT_EQ(engine::GameObject::find("Copy"), nullptr);
}

TEST_F(IntegrationTest, EachSessionsGameOverCountsOneGamePlayed) {
    // The session of each scene load in turn.
    launch();
    // Only sessions are counted here, so the repeated game overs cannot be mixed up with levels.
    stats->Level_Based_Game = false;
    PlayedSession* before = newSession(e());
    before->gameOver.emit();
    EXPECT_EQ(P::getInt("SessionsPlayed"), 1);

    // The session goes away as it would with its scene, so the counters must let go of it and
    // listen to the next one published.
    engine::destroy(&before->gameObject());
    e().step(0.02f);
    PlayedSession* next = newSession(e());
    next->gameOver.emit();
    // One game over from the first session and two from this one make 3. A listener attached twice
    // would give 5.
    next->gameOver.emit();
    EXPECT_EQ(P::getInt("SessionsPlayed"), 3) << "the session published last is heard, each game over once";

    // A copy refused by the kept instance counts nothing.
    e().createGameObject("Copy")->addComponent<gd::LevelStats>()->Session_Based_Game = true;
    // The count goes from 3 to 4 after this; a refused copy that still listened would make it 5.
    e().step(0.02f);
    next->gameOver.emit();
    EXPECT_EQ(P::getInt("SessionsPlayed"), 4);
}

TEST_F(IntegrationTest, ASessionPublishedBeforeTheCountersIsHeard) {
    newEngine();
    // The order is the reverse of the other tests: the session is published before LevelStats
    // exists, so LevelStats must pick up the current session as well as later ones. No frame is
    // stepped before the game over, so it has to be listening as soon as it is added.
    PlayedSession* session = newSession(e());
    auto* s = e().createGameObject("Stats")->addComponent<gd::LevelStats>();
    s->Session_Based_Game = true;
    session->gameOver.emit();
    EXPECT_EQ(P::getInt("SessionsPlayed"), 1);
}
