// The core tests' builders: a component that records its hooks into a shared event list, and
// a fixture that makes recorders on the test context's engine and reads their events.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Registry.h"
#include "tests/support/TestContext.h"

namespace enginetest {

using Events = std::vector<std::string>;

class Recorder : public engine::Component {
public:
    static void describe(engine::Describe<Recorder>& d) {
        d.field("label", &Recorder::label)
            .field("count", &Recorder::count)
            .field("speed", &Recorder::speed)
            .field("target", &Recorder::target)
            .field("peer", &Recorder::peer)
            .field("list", &Recorder::list)
            .method("Ping", &Recorder::Ping)
            .method("Say", &Recorder::Say);
    }
    Recorder() : label(nextLabel) {}
    std::string label;
    int count = 0;
    float speed = 0;
    engine::Ref<engine::GameObject> target;
    engine::Ref<Recorder> peer;
    std::vector<engine::Ref<engine::GameObject>> list;
    std::vector<std::string>* log = nullptr;

    void rec(const std::string& what) {
        if (log)
            log->push_back(label + ":" + what);
        else if (global)
            global->push_back(label + ":" + what);
    }
    void awake() override { rec("awake"); }
    void start() override { rec("start"); }
    void update() override { rec("update"); }
    void lateUpdate() override { rec("lateUpdate"); }
    void onGUI() override { rec("onGUI"); }
    void onEnable() override { rec("onEnable"); }
    void onDisable() override { rec("onDisable"); }
    void onDestroy() override { rec("onDestroy"); }
    void Ping() {
        rec("Ping");
        ++count;
    }
    void Say(const std::string& s) { rec("Say " + s); }

    // Where recorders without their own log write (set by the fixture).
    static inline std::vector<std::string>* global = nullptr;
    // Label given to the next recorder constructed (so awake inside addComponent has it).
    static inline std::string nextLabel;
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { Recorder::global = &events; }
    void TearDown() override { Recorder::global = nullptr; }
    Recorder* make(const std::string& label, engine::GameObject** out = nullptr) {
        engine::GameObject* g = eng.createGameObject(label);
        Recorder::nextLabel = label;
        auto* r = g->addComponent<Recorder>();
        Recorder::nextLabel.clear();
        if (out) *out = g;
        return r;
    }
    // Events with this prefix, in order.
    Events of(const std::string& label) const {
        Events out;
        for (auto& e : events)
            if (e.rfind(label + ":", 0) == 0) out.push_back(e.substr(label.size() + 1));
        return out;
    }

    Events events;
    gdtest::TestContext ctx{{.registerTypes = [] { engine::Registry::add<Recorder>("Recorder"); }}};
    engine::Engine& eng = ctx.engine();
};

} // namespace enginetest
