// The program's platform seam (app/Platform.h): what stops a run.
#include "app/Platform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

namespace platform = gd::platform;

// The stop arrives on another thread on Windows: wait for it, a bounded while.
const char* awaitStop() {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!platform::stopRequested() && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
    return platform::stopRequested();
}

TEST(Platform, AStopIsNamedForWhatAskedForItAndForgottenAtTheNextInstall) {
    platform::installStopHandlers();
    EXPECT_EQ(platform::stopRequested(), nullptr);
#if defined(_WIN32)
    // A console of the test's own, so that the event reaches no other process.
    FreeConsole();
    ASSERT_TRUE(AllocConsole());
    platform::installStopHandlers();
    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    const char* stop = awaitStop();
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(std::string(stop), "Ctrl+C");
    FreeConsole();
#else
    std::raise(SIGTERM);
    ASSERT_NE(awaitStop(), nullptr);
    EXPECT_EQ(std::string(platform::stopRequested()), "SIGTERM");
    platform::installStopHandlers();
    std::raise(SIGINT);
    ASSERT_NE(awaitStop(), nullptr);
    EXPECT_EQ(std::string(platform::stopRequested()), "SIGINT");
#endif
    platform::installStopHandlers();
    EXPECT_EQ(platform::stopRequested(), nullptr);
}

} // namespace
