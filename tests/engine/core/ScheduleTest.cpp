// Timed invocation by name and routines, stepped by a fixed frame time.
#include "Recorder.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"

using namespace engine;
using namespace enginetest;

namespace {
// Frame number (1-based) at which each event of `label` happened.
struct Stamped {
    std::vector<std::pair<int, std::string>> items;
    // The frame count is read at the moment of the call. It is 0 before the first step, as the
    // "begin" item of the routine test shows.
    void add(const std::string& s) { items.push_back({Time::frameCount(), s}); }
};
} // namespace

TEST_F(EngineTest, InvokeRunsOnTheFrameItComesDue) {
    Recorder* r = make("r");
    r->invoke("Ping", 0.125f);
    int dueFrame = 0;
    // Both 1/32 and 0.125 are exact in binary, so rounding cannot move the due frame. The loop
    // ends at the first frame that shows the call.
    for (int f = 1; f <= 10 && !dueFrame; ++f) {
        eng.step(1.0f / 32);
        if (r->count == 1) dueFrame = f;
    }
    EXPECT_EQ(dueFrame, 4); // game time 0.125 is reached on the fourth 1/32 s frame
    EXPECT_FALSE(r->isInvoking("Ping"));
}

TEST_F(EngineTest, InvokeRepeatingAndCancel) {
    Recorder* r = make("r");
    r->invokeRepeating("Ping", 0.0f, 0.125f);
    EXPECT_TRUE(r->isInvoking("Ping"));
    ctx.step(16, 1.0f / 32); // 0.5 s: due at 0, 0.125, 0.25, 0.375 and 0.5
    EXPECT_EQ(r->count, 5);
    r->cancelInvoke("Ping");
    // Another 0.5 s would have brought four more calls, at 0.625, 0.75, 0.875 and 1.0, had the
    // cancel not worked.
    ctx.step(16, 1.0f / 32);
    EXPECT_EQ(r->count, 5);
}

TEST_F(EngineTest, InvokeUsesGameTimeSoPausingTimeScaleHoldsIt) {
    Recorder* r = make("r");
    r->invoke("Ping", 0.05f);
    // With a scale of 0 game time stands still, so twenty frames bring the call no closer. Once
    // the scale is restored, three frames must cover the 0.05 s.
    Time::setTimeScale(0.0f);
    ctx.step(20);
    EXPECT_EQ(r->count, 0);
    Time::setTimeScale(1.0f);
    ctx.step(3);
    EXPECT_EQ(r->count, 1);
}

TEST_F(EngineTest, InvokeOfUnknownMethodIsLoggedNotFatal) {
    Recorder* r = make("r");
    // Made before invoke, so the message is caught whether it is logged by that call or on the
    // later frame.
    LogCapture cap;
    r->invoke("NoSuchMethod", 0.0f);
    ctx.step(1);
    EXPECT_TRUE(cap.containsPart("no method 'NoSuchMethod'"));
}

TEST_F(EngineTest, InvocationsOfDestroyedComponentsAreDropped) {
    GameObject* g = nullptr;
    Recorder* r = make("r", &g);
    r->invoke("Ping", 0.1f);
    destroy(g);
    ctx.step(10);
    // The object is gone by now, so the test looks in the event list and does not read r->count.
    EXPECT_EQ(std::count(events.begin(), events.end(), "r:Ping"), 0);
}

TEST_F(EngineTest, RoutineWaitsForFramesSecondsAndConditions) {
    Recorder* r = make("r");
    Stamped st;
    bool flag = false;
    AsyncOperation op;
    // State goes in as parameters, not captures. The closure is a temporary that dies with this
    // statement, while parameters live in the coroutine's own frame. The two references still
    // point at locals of the test, which must outlast the routine. The operation is a copy, yet
    // completing op outside wakes it, so copies share their state.
    r->startRoutine([](Stamped& stamps, bool& ready, AsyncOperation operation) -> Routine {
        stamps.add("begin");
        co_await WaitFrame{};
        stamps.add("frame");
        co_await WaitSeconds{0.125f};
        stamps.add("seconds");
        co_await WaitUntil{[&ready] { return ready; }};
        stamps.add("until");
        co_await operation;
        stamps.add("op");
    }(st, flag, op));
    EXPECT_EQ(st.items.size(), 1u); // ran up to its first wait inside startRoutine
    const float dt = 1.0f / 32;
    ctx.step(1, dt); // frame 1: resumes after update
    ctx.step(4, dt); // 0.125 s from frame 1 (time 1/32) comes due at time 5/32: frame 5
    // Frames 6 to 9 pass with the flag still false, so the routine stays at its condition.
    ctx.step(4, dt);
    flag = true;
    ctx.step(1, dt); // frame 10
    op.complete();
    ctx.step(1, dt); // frame 11
    using P = std::pair<int, std::string>;
    EXPECT_EQ(st.items, (std::vector<P>{{0, "begin"}, {1, "frame"}, {5, "seconds"}, {10, "until"}, {11, "op"}}));
}

TEST_F(EngineTest, NestedRoutineResumesItsParentWhenItEnds) {
    Recorder* r = make("r");
    Events seq;
    auto child = [](Events& out) -> Routine {
        out.push_back("child begin");
        co_await WaitFrame{};
        out.push_back("child end");
    };
    r->startRoutine([](Events& out, auto nested) -> Routine {
        out.push_back("parent begin");
        // The child runs at once up to its first wait. When it ends in frame 1 the parent goes on
        // in that same frame, so a single step yields all four entries.
        co_await nested(out);
        out.push_back("parent end");
    }(seq, child));
    ctx.step(1);
    EXPECT_EQ(seq, (Events{"parent begin", "child begin", "child end", "parent end"}));
}

TEST_F(EngineTest, RoutinesStopWithTheirObjectOrOnRequest) {
    GameObject* g = nullptr;
    Recorder* r = make("r", &g);
    int ticks = 0;
    auto loop = [](int& count) -> Routine {
        for (;;) {
            ++count;
            co_await WaitFrame{};
        }
    };
    RoutineHandle h = r->startRoutine(loop(ticks));
    ctx.step(3);
    // One tick comes from startRoutine itself and three from the frames.
    EXPECT_EQ(ticks, 4);
    EXPECT_TRUE(h.running());
    g->setActive(false); // deactivation stops routines
    // Reactivation does not bring the routine back: deactivation ended it, and the count stays at
    // 4.
    g->setActive(true);
    ctx.step(3);
    EXPECT_EQ(ticks, 4);
    EXPECT_FALSE(h.running());
    h = r->startRoutine(loop(ticks));
    // The loop has already made tick 5 inside startRoutine, and the stop comes before any frame
    // can resume it.
    r->stopRoutine(h);
    ctx.step(2);
    EXPECT_EQ(ticks, 5);
    r->startRoutine(loop(ticks)); // tick 6
    destroy(g);
    ctx.step(3); // still runs the rest of the frame it was destroyed in: tick 7, then stops
    EXPECT_EQ(ticks, 7);
}

TEST_F(EngineTest, RoutineThatStopsItselfFromInsideIsSafe) {
    Recorder* r = make("r");
    int after = 0;
    r->startRoutine([](Recorder* self, int& count) -> Routine {
        co_await WaitFrame{};
        // The routine is still executing when it is stopped, so its coroutine frame has to last
        // until the next wait. It is not resumed from there, and count stays 0.
        self->stopAllRoutines();
        co_await WaitFrame{};
        ++count;
    }(r, after));
    ctx.step(4);
    EXPECT_EQ(after, 0);
}

TEST_F(EngineTest, EndOfFrameWaitResumesAfterGuiInTheSameFrame) {
    Recorder* r = make("r");
    ctx.step(1);
    // Drops the events of the recorder's first frame, so the list holds just the frame under test.
    events.clear();
    r->startRoutine([](Recorder* self) -> Routine {
        co_await WaitEndOfFrame{};
        self->rec("end");
    }(r));
    ctx.step(1);
    EXPECT_EQ(of("r"), (Events{"update", "lateUpdate", "onGUI", "end"}));
}
