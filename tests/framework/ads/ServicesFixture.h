// Fixture for the services tests: a fresh engine with the desktop request interface, an
// in-memory preference store, a settable wall clock, and a stand-in game session (StatusOfGame
// and a screen manager) when a test asks for one.
#pragma once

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

namespace gdtest {

// Call-back answers as "Type data result" lines.
struct Answers {
    std::vector<std::string> got;
    void push(gd::eEXTERNAL_REQ_TYPE t, const std::string& d, const std::string& r) {
        got.push_back(std::string(gd::toString(t)) + " " + d + " " + r);
    }
};

struct ServicesFixture : ::testing::Test {
    std::unique_ptr<engine::Engine> engine;
    engine::Clock::TimePoint now =
        engine::Clock::TimePoint{} + std::chrono::hours(24 * 20000) + std::chrono::milliseconds(250);

    void SetUp() override {
        gd::registerDesktopTypes();
        engine::Preferences::reset();
        engine::Host::install(nullptr);
        engine::Settings::reset({{"isAdEnabled", true},
                                 {"interstitialAndroidAdID", "house-interstitial"},
                                 {"rewardedAndroidAdID", "house-rewarded"},
                                 {"appOpenAndroidAdID", ""},
                                 {"adStandInAutoClose", 0.0}});
        engine::Clock::setSource([this] { return now; });
        newProcess();
    }
    void TearDown() override {
        engine.reset();
        gd::ExternalInterfaceHandler::resetProcessState();
        engine::Clock::setSource({});
    }
    void newProcess() {
        engine.reset();
        gd::ExternalInterfaceHandler::resetProcessState();
        gd::installDesktopVariant();
        engine = std::make_unique<engine::Engine>();
        engine->addSystem(std::make_unique<engine::UISystem>());
        engine::Screen::setSize(1280, 720);
    }
    gd::ExternalInterfaceHandler& handler() { return *gd::ExternalInterfaceHandler::Instance(); }
    void frames(int n, float dt = 0.25f) {
        for (int i = 0; i < n; ++i) engine->step(dt);
    }
};

} // namespace gdtest
