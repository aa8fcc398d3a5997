// Signal: listeners in connection order, disconnection by the Connection's end, and changes to
// the listener list made by a listener while the signal is being emitted.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Signal.h"

namespace {

TEST(SignalTest, ListenersHearEachEmitOnceInConnectionOrderWithTheValues) {
    engine::Signal<int, std::string> s;
    std::vector<std::string> heard;
    // The returned Connection has to be kept: a listener lasts no longer than its connection, so
    // dropping the result would disconnect it at once.
    engine::Connection a =
        s.connect([&](int n, const std::string& t) { heard.push_back("a" + std::to_string(n) + t); });
    engine::Connection b =
        s.connect([&](int n, const std::string& t) { heard.push_back("b" + std::to_string(n) + t); });
    s.emit(1, "x");
    s.emit(2, "y");
    EXPECT_EQ((std::vector<std::string>{"a1x", "b1x", "a2y", "b2y"}), heard);
    EXPECT_EQ(2u, s.listenerCount());
}

TEST(SignalTest, AListenerGoesWithItsConnection) {
    engine::Signal<> s;
    int calls = 0;
    {
        engine::Connection c = s.connect([&] { ++calls; });
        s.emit();
    }
    s.emit();
    EXPECT_EQ(1, calls);
    EXPECT_EQ(0u, s.listenerCount());

    engine::Connection kept = s.connect([&] { ++calls; });
    // The listener now belongs to the moved-to connection. The count goes from 1 to 2 through it,
    // and the emit after its disconnect adds nothing.
    engine::Connection moved = std::move(kept);
    EXPECT_FALSE(kept.connected());
    EXPECT_TRUE(moved.connected());
    s.emit();
    moved.disconnect();
    s.emit();
    EXPECT_EQ(2, calls);
}

TEST(SignalTest, AConnectionMayOutliveItsSignal) {
    // Declared outside the block so that it is still there after the signal has been destroyed.
    engine::Connection c;
    {
        auto s = std::make_unique<engine::Signal<int>>();
        c = s->connect([](int) {});
        EXPECT_TRUE(c.connected());
    }
    c.disconnect(); // the signal is gone: nothing to do, no harm
    EXPECT_FALSE(c.connected());
}

TEST(SignalTest, ListenersChangedDuringAnEmitTakeEffectAtOnceOrNextTime) {
    engine::Signal<> s;
    std::vector<std::string> heard;
    // Declared ahead of the first listener, which captures both by reference and changes them
    // while it runs.
    engine::Connection late, second;
    engine::Connection first = s.connect([&] {
        heard.push_back("first");
        // At this point the emit has not yet reached the second listener, so it must be skipped in
        // the very pass that is under way.
        second.disconnect(); // not called after this
        // The check makes the connection happen once. Without it the second emit would assign a
        // new connection over the old one and so drop the listener that is due to be heard in that
        // pass.
        if (!late.connected()) late = s.connect([&] { heard.push_back("late"); });
    });
    second = s.connect([&] { heard.push_back("second"); });
    s.emit();
    EXPECT_EQ((std::vector<std::string>{"first"}), heard) << "a listener connected during an emit waits";
    s.emit();
    EXPECT_EQ((std::vector<std::string>{"first", "first", "late"}), heard);
}

TEST(SignalTest, ACopyStartsWithoutListeners) {
    engine::Signal<> s;
    int calls = 0;
    engine::Connection c = s.connect([&] { ++calls; });
    // The connection stays tied to the original signal, so emitting on the copy reaches nobody.
    engine::Signal<> copy = s;
    copy.emit();
    EXPECT_EQ(0, calls);
    s.emit();
    EXPECT_EQ(1, calls);
}

} // namespace
