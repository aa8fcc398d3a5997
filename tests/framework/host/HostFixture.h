// Fixture for request interface tests: the test context (one "process" of the game) with its
// preference store kept across restarts, and the handler's process state reset.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/host/HostBridge.h"
#include "engine/prefs/Preferences.h"
#include "framework/host/ExternalInterfaceHandler.h"
#include "framework/host/HostTypes.h"
#include "tests/framework/host/HostAnswers.h"
#include "tests/support/TestContext.h"

namespace gdtest {

struct BridgeFixture : ::testing::Test {
    // The host system only; the handler's process state is reset with every engine.
    TestContext ctx{{.host = true,
                     .registerTypes = gd::registerHostTypes,
                     .reset = gd::ExternalInterfaceHandler::resetProcessState}};
    engine::Engine* engine = &ctx.engine();
    // A new run of the program: new engine and process-wide handler state; the store stays.
    void newProcess() {
        ctx.restart();
        engine = &ctx.engine();
    }
    gd::ExternalInterfaceHandler& handler() { return *gd::ExternalInterfaceHandler::Instance(); }
    // Steps until realtimeSinceStartup reaches `seconds` (0.25 s frames: exact in floats).
    void runUntil(float seconds) {
        ctx.stepUntil([seconds] { return engine::Time::realtimeSinceStartup() >= seconds; }, 100000, 0.25f);
    }
};

} // namespace gdtest
