// Fixture for the services tests: the test context with the desktop request interface, its
// preference store, a settable wall clock, and a stand-in game session (StatusOfGame
// and a screen manager) when a test asks for one.
#pragma once

#include <functional>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/host/HostBridge.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/Screen.h"
#include "engine/ui/UISystem.h"
#include "framework/bridge/ExternalInterfaceHandler.h"
#include "framework/services/DesktopInterfaceHandler.h"
#include "framework/services/ServicesTypes.h"
#include "tests/support/TestContext.h"

namespace gdtest {

// Call-back answers as "Type data result" lines.
struct Answers {
    std::vector<std::string> got;
    void push(gd::eEXTERNAL_REQ_TYPE t, const std::string& d, const std::string& r) {
        got.push_back(std::string(gd::toString(t)) + " " + d + " " + r);
    }
};

struct ServicesFixture : ::testing::Test {
    engine::Clock::TimePoint now =
        engine::Clock::TimePoint{} + std::chrono::hours(24 * 20000) + std::chrono::milliseconds(250);
    // The wall clock reads `now` while the fixture lives (the engines included).
    struct WallClock {
        explicit WallClock(std::function<engine::Clock::TimePoint()> source) {
            engine::Clock::setSource(std::move(source));
        }
        ~WallClock() { engine::Clock::setSource({}); }
    } clock{[this] { return now; }};
    // The canvas pass on a 1280 x 720 screen, house ad settings, a settable wall clock, and the
    // desktop request interface installed afresh with every engine.
    TestContext ctx{{.ui = true,
                     .registerTypes = gd::registerServicesTypes,
                     .settings = {{"isAdEnabled", true},
                                  {"interstitialAndroidAdID", "house-interstitial"},
                                  {"rewardedAndroidAdID", "house-rewarded"},
                                  {"appOpenAndroidAdID", ""},
                                  {"adStandInAutoClose", 0.0}},
                     .reset = [] {
                         gd::ExternalInterfaceHandler::resetProcessState();
                         gd::installDesktopVariant();
                     }}};
    engine::Engine* engine = &ctx.engine();

    void newProcess() {
        ctx.restart();
        engine = &ctx.engine();
    }
    gd::ExternalInterfaceHandler& handler() { return *gd::ExternalInterfaceHandler::Instance(); }
    void frames(int n, float dt = 0.25f) { ctx.step(n, dt); }
};

} // namespace gdtest
