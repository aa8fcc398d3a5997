// The ads tests' fixture: the test context with the desktop request interface, house ad
// settings and a settable wall clock.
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
#include "framework/host/ExternalInterfaceHandler.h"
#include "framework/host/desktop/DesktopInterfaceHandler.h"
#include "framework/host/desktop/DesktopTypes.h"
#include "tests/framework/host/HostAnswers.h"
#include "tests/support/TestContext.h"
#include "tests/support/WallClock.h"

namespace gdtest {

struct ServicesFixture : ::testing::Test {
    engine::Clock::TimePoint now =
        engine::Clock::TimePoint{} + std::chrono::hours(24 * 20000) + std::chrono::milliseconds(250);
    // The wall clock reads `now` while the fixture lives (the engines included).
    WallClock clock{[this] { return now; }};
    // Quarter-second frames, the canvas pass on a 1280 x 720 screen, house ad settings, a settable
    // wall clock, and the desktop request interface installed afresh with every engine.
    TestContext ctx{{.step = 0.25f,
                     .ui = true,
                     .registerTypes = gd::registerDesktopTypes,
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
};

} // namespace gdtest
