// The action tests' builders: a probe action that records what an ease pushes into it, and a
// fixture that adds actions to one object on the test context's engine and notes events
// stamped with frame numbers.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "framework/actions/ActionTypes.h"
#include "framework/actions/CAction.h"
#include "tests/support/TestContext.h"

namespace actiontest {

// An inner action for eases and composites: records runAction and every setCompletion value.
class ProbeAction : public gd::CAction {
public:
    int runs = 0;
    std::vector<float> pushed;
    void runAction() override { ++runs; }
    void setCompletion(float completion) override { pushed.push_back(completion); }
};

class ActionTest : public ::testing::Test {
protected:
    gdtest::TestContext ctx{{.registerTypes = gd::registerActionTypes}};
    engine::Engine& eng = ctx.engine();
    engine::GameObject* host = eng.createGameObject("Actions");
    std::vector<std::string> events;

    template <class T>
    T* add() {
        return host->addComponent<T>();
    }
    // Frame number stamped onto an event, "name@frame".
    void note(const std::string& what) { events.push_back(gdtest::atFrame(what)); }
    gd::CAction::internalCallBack noting(const std::string& what) {
        return [this, what](gd::CAction*) { note(what); };
    }
};

} // namespace actiontest
