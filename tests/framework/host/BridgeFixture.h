// Fixture for request interface tests: a fresh engine (one "process" of the game) with an
// in-memory preference store kept across restarts, and the handler's process state reset.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/host/HostBridge.h"
#include "engine/prefs/Preferences.h"
#include "framework/host/ExternalInterfaceHandler.h"
#include "framework/host/HostTypes.h"

namespace gdtest {

struct Answer {
    gd::eEXTERNAL_REQ_TYPE type;
    std::string data, result;
    bool operator==(const Answer&) const = default;
};

// Collects every call-back answer.
struct Answers {
    std::vector<Answer> got;
    gd::ReceivedCallBack callback() {
        return [this](gd::eEXTERNAL_REQ_TYPE t, const std::string& d, const std::string& r) {
            got.push_back({t, d, r});
        };
    }
};

struct BridgeFixture : ::testing::Test {
    std::unique_ptr<engine::Engine> engine;
    void SetUp() override {
        gd::registerHostTypes();
        engine::Preferences::reset();
        engine::Host::install(nullptr);
        engine::HostMessages::clear();
        newProcess();
    }
    void TearDown() override {
        engine.reset();
        gd::ExternalInterfaceHandler::resetProcessState();
        engine::Host::install(nullptr);
    }
    // A new run of the program: new engine and process-wide handler state; the store stays.
    void newProcess() {
        engine.reset();
        gd::ExternalInterfaceHandler::resetProcessState();
        engine = std::make_unique<engine::Engine>();
        engine->addSystem(std::make_unique<engine::HostSystem>());
    }
    gd::ExternalInterfaceHandler& handler() { return *gd::ExternalInterfaceHandler::Instance(); }
    // Steps until realtimeSinceStartup reaches `seconds` (0.25 s frames: exact in floats).
    void runUntil(float seconds) {
        while (engine::Time::realtimeSinceStartup() < seconds) engine->step(0.25f);
    }
};

} // namespace gdtest
