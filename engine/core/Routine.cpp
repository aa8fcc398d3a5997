// Coroutine plumbing for routines: awaiters record what the routine waits for in its state; the
// engine's scheduler resumes it when that is satisfied.
#include "engine/core/Routine.h"

#include "engine/core/Log.h"
#include "engine/core/detail/RoutineState.h"

namespace engine {

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (handle_) handle_.destroy();
        handle_ = o.handle_;
        o.handle_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<promise_type> parent) noexcept {
    auto& p = handle_.promise();
    p.state = parent.promise().state;
    p.continuation = parent;
    return handle_; // start the child now; it hands control back when it ends
}

std::coroutine_handle<>
Routine::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
    auto& p = h.promise();
    if (p.continuation && !(p.state && p.state->failed)) return p.continuation;
    if (p.state && !p.continuation) p.state->done = true;
    if (p.state && p.state->failed) p.state->done = true;
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::error(std::string("routine ended by an exception: ") + e.what());
    } catch (...) {
        Log::error("routine ended by an unknown exception");
    }
    if (state) state->failed = true;
}

void RoutineAwaiter::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    RoutineState* s = h.promise().state;
    if (!s) return; // a routine resumed outside the scheduler: nothing will resume it
    s->resumeAt = h;
    s->kind = kind;
    s->until = currentGameTime() + seconds;
    s->condition = condition;
    s->pass = currentRoutinePass();
}

RoutineAwaiter operator co_await(WaitFrame) { return {RoutineAwaiter::Kind::Frame, 0, {}}; }
RoutineAwaiter operator co_await(WaitSeconds w) { return {RoutineAwaiter::Kind::Seconds, w.seconds, {}}; }
RoutineAwaiter operator co_await(WaitEndOfFrame) { return {RoutineAwaiter::Kind::EndOfFrame, 0, {}}; }
RoutineAwaiter operator co_await(WaitUntil w) { return {RoutineAwaiter::Kind::Until, 0, std::move(w.condition)}; }
RoutineAwaiter operator co_await(const AsyncOperation& op) {
    return {RoutineAwaiter::Kind::Until, 0, [op] { return op.isDone(); }};
}

bool RoutineHandle::running() const {
    auto s = state_.lock();
    return s && !s->done && !s->stopped;
}

} // namespace engine
