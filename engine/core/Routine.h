// Routines: resumable game logic on C++20 coroutines, run by the engine on the main thread.
//
//   Routine blink(Light& l) {
//       for (;;) { l.toggle(); co_await WaitSeconds{0.5f}; }
//   }
//   component.startRoutine(blink(light));
//
// A routine may wait for the next frame, for seconds of game time, for the end of the frame,
// until a condition holds, for an AsyncOperation, or for another routine (co_await child()).
#pragma once

#include <coroutine>
#include <functional>
#include <memory>

namespace engine {

struct RoutineState;

class Routine {
public:
    struct promise_type {
        RoutineState* state = nullptr;        // set when started or awaited by a parent
        std::coroutine_handle<> continuation; // the parent awaiting this routine, if any
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    // Awaiting a routine from another one runs it as a child; the parent resumes when it ends.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> parent) noexcept;
    void await_resume() const noexcept {}

    Handle release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

private:
    Handle handle_;
};

// Shared completion flag of some piece of work (an HTTP request, a scene load). The producer
// calls complete() on the main thread; routines co_await it.
class AsyncOperation {
public:
    AsyncOperation() : done_(std::make_shared<bool>(false)) {}
    bool isDone() const { return *done_; }
    void complete() const { *done_ = true; }

private:
    std::shared_ptr<bool> done_;
};

// --- What a routine can wait for ---
struct WaitFrame {}; // the next frame, after update()
struct WaitSeconds {
    float seconds;
};                        // seconds of game time (scaled)
struct WaitEndOfFrame {}; // after rendering, before destroys
struct WaitUntil {
    std::function<bool()> condition;
}; // checked once per frame

struct RoutineAwaiter {
    enum class Kind { Frame, Seconds, EndOfFrame, Until } kind;
    float seconds = 0;
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}
};

RoutineAwaiter operator co_await(WaitFrame);
RoutineAwaiter operator co_await(WaitSeconds w);
RoutineAwaiter operator co_await(WaitEndOfFrame);
RoutineAwaiter operator co_await(WaitUntil w);
RoutineAwaiter operator co_await(const AsyncOperation& op);

// Identifies a started routine so that it can be stopped. Empty when it already ended.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineState> s) : state_(std::move(s)) {}
    bool running() const;

private:
    friend class Component;
    friend class Engine;
    std::weak_ptr<RoutineState> state_;
};

} // namespace engine
