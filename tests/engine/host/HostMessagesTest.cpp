// Host messages reach named objects on the main thread at the start of the next frame, in
// arrival order, whichever thread posted them; the recording bridge keeps calls as text.
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/host/HostBridge.h"
#include "tests/support/TestContext.h"

namespace {

// Messages find the component by object and method name, so the results are kept in statics that a
// test can read without a pointer to it. They outlive each test and have to be cleared.
struct MessageSink : engine::Component {
    static inline std::vector<std::string> received;
    static inline std::vector<std::thread::id> threads;
    void Receiver(const std::string& s) {
        received.push_back(s);
        threads.push_back(std::this_thread::get_id());
    }
    static void describe(engine::Describe<MessageSink>& d) { d.method("Receiver", &MessageSink::Receiver); }
};

struct HostMessagesTest : ::testing::Test {
    gdtest::TestContext ctx{
        {.host = true, .registerTypes = [] { engine::Registry::add<MessageSink>("HostTestMessageSink"); }}};
    // Must stay below ctx: members are initialised in declaration order, and this reference comes
    // from it.
    engine::Engine& e = ctx.engine();
    // The component type was registered while ctx was being built, before this runs, so it can be
    // added here.
    void SetUp() override {
        MessageSink::received.clear();
        MessageSink::threads.clear();
        e.createGameObject("ExternalInterfaceHandler")->addComponent<MessageSink>();
    }
};

TEST_F(HostMessagesTest, MessagesFromOtherThreadsArriveInOrderOnTheMainThreadNextFrame) {
    std::thread worker([] {
        for (int i = 0; i < 50; ++i)
            engine::HostMessages::post("ExternalInterfaceHandler", "Receiver", std::to_string(i));
    });
    // Joining first means all fifty posts have been made and the worker can no longer touch
    // anything, so an empty list shows that posting alone delivers nothing.
    worker.join();
    EXPECT_TRUE(MessageSink::received.empty()); // nothing runs off the frame loop
    e.step(0.02f);
    ASSERT_EQ(MessageSink::received.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(MessageSink::received[i], std::to_string(i));
    // The thread that calls step is the one that must run the receivers.
    for (auto id : MessageSink::threads) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(engine::HostMessages::pending(), 0u);
}

TEST_F(HostMessagesTest, UnknownObjectOrMethodIsLoggedAndTheRestStillArrive) {
    engine::LogCapture cap;
    // The two bad messages are queued ahead of the good one, so the arrival of "z" proves that a
    // failed delivery does not stop the rest of the queue.
    engine::HostMessages::post("NoSuchObject", "Receiver", "x");
    engine::HostMessages::post("ExternalInterfaceHandler", "NoSuchMethod", "y");
    engine::HostMessages::post("ExternalInterfaceHandler", "Receiver", "z");
    e.step(0.02f);
    EXPECT_TRUE(cap.containsPart("no active object named 'NoSuchObject'"));
    EXPECT_TRUE(cap.containsPart("'NoSuchMethod'"));
    EXPECT_EQ(MessageSink::received, std::vector<std::string>{"z"});
}

TEST(RecordingHostBridge, KeepsMethodArgumentTypesAndValues) {
    engine::RecordingHostBridge r;
    // The exact C++ type decides the recorded type name: int32_t becomes int, float stays float,
    // std::string becomes a quoted String and bool becomes boolean.
    r.callStatic("submitScore", {std::int32_t{2}, 100.01f});
    r.callStatic("showPopUp", {std::string("Test"), std::string("Displayed")});
    r.callStatic("hideBanner", {true});
    EXPECT_EQ(r.take(), (std::vector<std::string>{"submitScore(int 2, float 100.01)",
                                                  "showPopUp(String \"Test\", String \"Displayed\")",
                                                  "hideBanner(boolean true)"}));
    // Taking the lines also empties the recorder, so a second take would not repeat them.
    EXPECT_TRUE(r.calls.empty());
}

} // namespace
