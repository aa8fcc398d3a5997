// Internal: the scheduler's record of one started routine (shared by Routine.cpp and Engine.cpp).
#pragma once

#include <coroutine>
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace engine {

struct RoutineState {
    Ref<Component> owner;
    Routine::Handle top;              // owned; destroyed with the state
    std::coroutine_handle<> resumeAt; // innermost suspended routine
    RoutineAwaiter::Kind kind = RoutineAwaiter::Kind::Frame;
    float until = 0;                 // game time, for Seconds
    std::function<bool()> condition; // for Until
    unsigned long long pass = 0;     // scheduler pass in which the wait began
    bool done = false;
    bool stopped = false;
    bool running = false;
    bool failed = false;

    RoutineState() = default;
    RoutineState(const RoutineState&) = delete;
    RoutineState& operator=(const RoutineState&) = delete;
    ~RoutineState() {
        if (top) top.destroy();
    }
};

// Scheduler hooks used by the awaiters.
unsigned long long currentRoutinePass();
float currentGameTime();

} // namespace engine
