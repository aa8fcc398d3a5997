// The JNI host bridge on a real in-process JVM: signatures from argument types, values as Java
// receives them, the activity read afresh per call, throwing and missing Java methods, and host
// messages from Java threads delivered on the main thread.
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "tests/engine/host/JvmTestSupport.h"

namespace {

using engine::HostArgs;

// The vectors are static because the tests read them without holding the component. The thread ids
// show where each message was delivered.
struct Sink : engine::Component {
    static inline std::vector<std::string> received;
    static inline std::vector<std::thread::id> threads;
    void Receiver(const std::string& s) {
        received.push_back(s);
        threads.push_back(std::this_thread::get_id());
    }
    static void describe(engine::Describe<Sink>& d) { d.method("Receiver", &Sink::Receiver); }
};

struct JniBridgeTest : ::testing::Test {
    engine::Engine e;
    std::unique_ptr<engine::JniHostBridge> bridge;
    void SetUp() override {
        // The VM is created on first use, and the creating thread is attached to it. The helpers
        // that fetch a JNIEnv rely on running on that same thread.
        gdtest::testJvm();
        bridge = std::make_unique<engine::JniHostBridge>(gdtest::testJvm(), gdtest::testHostConfig());
        // A fatal failure here makes the test body be skipped, so no test runs on a bridge that
        // did not come up.
        ASSERT_TRUE(bridge->ok());
        gdtest::setActivity("main");
        // The VM and its Java classes are shared by the whole test binary, so calls left over from
        // an earlier test are drained. The sink's lists and the message queue are static too and
        // are cleared below for the same reason.
        gdtest::takeJavaCalls();
        engine::Registry::add<Sink>("JniTestSink");
        Sink::received.clear();
        Sink::threads.clear();
        engine::HostMessages::clear();
        // This engine is built directly, without the test context, so the system that hands over
        // host messages is added by hand.
        e.addSystem(std::make_unique<engine::HostSystem>());
    }
};

// Each argument adds its JNI code, I, F, Z or the String class. The activity comes last, its dots
// turned into slashes, and the return type is void. So {1, 2.5f} gives "(IF", then the activity,
// then ")V".
TEST(JniSignature, FollowsArgumentTypesThenTheActivity) {
    struct Case {
        HostArgs args;
        const char* sig;
    } cases[] = {
        {{}, "(Landroid/app/Activity;)V"},
        {{std::int32_t{1}}, "(ILandroid/app/Activity;)V"},
        {{std::int32_t{1}, 2.5f}, "(IFLandroid/app/Activity;)V"},
        {{true}, "(ZLandroid/app/Activity;)V"},
        {{std::string("a"), std::string("b"), std::int32_t{0}},
         "(Ljava/lang/String;Ljava/lang/String;ILandroid/app/Activity;)V"},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::jniSignature(c.args, "android.app.Activity"), c.sig);
}

TEST_F(JniBridgeTest, JavaReceivesEachArgumentTypeAndValue) {
    EXPECT_TRUE(bridge->callStatic("submitScore", {std::int32_t{2}, std::int32_t{100}}));
    // The same method name as the call above but with a float, so the signature has to pick the
    // other Java overload.
    EXPECT_TRUE(bridge->callStatic("submitScore", {std::int32_t{1}, 100.01f}));
    EXPECT_TRUE(bridge->callStatic("hideBanner", {true}));
    // The ë takes two bytes in UTF-8, so it shows that text is not passed on byte by byte as
    // single characters.
    EXPECT_TRUE(bridge->callStatic("showPopUp", {std::string("Tëst"), std::string("Displayed")}));
    // Even with no arguments the activity is passed, and the name after @ in the record comes from
    // it.
    EXPECT_TRUE(bridge->callStatic("initialize", {}));
    EXPECT_EQ(gdtest::takeJavaCalls(), (std::vector<std::string>{
                                           "submitScore(int 2, int 100) @main",
                                           "submitScore(int 1, float 100.01) @main",
                                           "hideBanner(boolean true) @main",
                                           "showPopUp(String \"Tëst\", String \"Displayed\") @main",
                                           "initialize() @main",
                                       }));
}

TEST_F(JniBridgeTest, ActivityIsLookedUpAfreshForEachCall) {
    bridge->callStatic("like", {});
    // The bridge is not rebuilt. Had it cached the activity, both lines would end in @main.
    gdtest::setActivity("second");
    bridge->callStatic("like", {});
    EXPECT_EQ(gdtest::takeJavaCalls(), (std::vector<std::string>{"like() @main", "like() @second"}));
}

TEST_F(JniBridgeTest, ThrowingJavaMethodIsLoggedClearedAndTheNextCallWorks) {
    engine::LogCapture cap;
    gdtest::setThrowNext(true);
    EXPECT_FALSE(bridge->callStatic("rateApp", {}));
    EXPECT_TRUE(cap.containsPart(
        "Java exception while calling rateApp: java.lang.IllegalStateException: host failure in rateApp"));
    // JNI forbids most calls while an exception is pending, so the bridge has to clear it after
    // logging. The call to follow then proves that the environment still works.
    EXPECT_FALSE(gdtest::testEnv()->ExceptionCheck());
    EXPECT_TRUE(bridge->callStatic("follow", {}));
    // rateApp is listed too: the Java side records the call before it throws.
    EXPECT_EQ(gdtest::takeJavaCalls(), (std::vector<std::string>{"rateApp() @main", "follow() @main"}));
}

TEST_F(JniBridgeTest, MissingMethodOrWrongArgumentTypesIsALogLineNotACrash) {
    engine::LogCapture cap;
    // The expected signature in the log uses the configured activity class, not
    // android.app.Activity. A failed method lookup leaves a Java error pending, hence the
    // exception check further down.
    EXPECT_FALSE(bridge->callStatic("noSuchMethod", {std::int32_t{1}}));
    EXPECT_TRUE(cap.containsPart("static method noSuchMethod(ILcom/gobbledorf/hosttest/TestActivity;)V not found"));
    EXPECT_FALSE(bridge->callStatic("showBanner", {std::string("top")})); // exists, but takes a boolean
    EXPECT_TRUE(cap.containsPart("static method showBanner(Ljava/lang/String;"));
    EXPECT_FALSE(gdtest::testEnv()->ExceptionCheck());
    EXPECT_TRUE(bridge->callStatic("moreGames", {}));
    // Neither failed lookup reached Java, so the last call stands alone in the record.
    EXPECT_EQ(gdtest::takeJavaCalls(), std::vector<std::string>{"moreGames() @main"});
}

TEST_F(JniBridgeTest, MissingBridgeClassFailsEveryCallWithALogLine) {
    engine::LogCapture cap;
    engine::JniHostConfig c = gdtest::testHostConfig();
    c.bridgeClass = "com/example/Missing";
    c.messageMethod.clear();
    // Built after the log capture because the missing class is reported during construction. The
    // constructor does not throw; the failure shows in ok() and in each later call returning
    // false.
    engine::JniHostBridge missing(gdtest::testJvm(), c);
    EXPECT_FALSE(missing.ok());
    EXPECT_TRUE(cap.containsPart("Java class 'com/example/Missing' not found"));
    EXPECT_FALSE(missing.callStatic("initialize", {}));
    EXPECT_FALSE(gdtest::testEnv()->ExceptionCheck());
}

TEST_F(JniBridgeTest, MessageFromAJavaThreadIsDeliveredOnTheMainThreadNextFrame) {
    e.createGameObject("ExternalInterfaceHandler")->addComponent<Sink>();
    // Set before the call, since showVideoAds answers from a new Java thread that may read it
    // straight away.
    gdtest::setVideoAnswer("Reward_true");
    bridge->callStatic("showVideoAds", {});
    // Waits until the answer has been posted; otherwise the pending count below could still be 0.
    gdtest::joinJavaWorkers();
    // The answer is a Java static, so it is reset to keep later tests from receiving it.
    gdtest::setVideoAnswer(nullptr);
    EXPECT_TRUE(Sink::received.empty());
    EXPECT_EQ(engine::HostMessages::pending(), 1u);
    e.step(0.02f);
    // Fatal on failure, because the next line reads the first thread id and needs it to exist.
    ASSERT_EQ(Sink::received, std::vector<std::string>{"Reward_true"});
    EXPECT_EQ(Sink::threads[0], std::this_thread::get_id());
}

TEST_F(JniBridgeTest, NativeMessageWithNullTextArrivesAsEmptyText) {
    e.createGameObject("ExternalInterfaceHandler")->addComponent<Sink>();
    // A null Java string has no characters to read, so it must be handled before conversion. The
    // message still arrives, with empty text, and is not dropped.
    gdtest::javaSendMessage("ExternalInterfaceHandler", "Receiver", nullptr);
    e.step(0.02f);
    EXPECT_EQ(Sink::received, std::vector<std::string>{""});
}

} // namespace
