// BackgroundTask in the browser: the work is queued on the event loop (a zero-delay timer) and
// runs after the current frame, or at join() if that comes first.
#include "engine/core/BackgroundTask.h"

#include <emscripten.h>

namespace engine {

namespace {
// Shared between the task and the queued callback, which may fire after the task is gone.
struct QueuedWork {
    std::function<void()> fn;
    void runOnce() {
        if (!fn) return;
        auto f = std::move(fn);
        fn = nullptr;
        f();
    }
};

void runQueued(void* arg) {
    auto* work = static_cast<std::shared_ptr<QueuedWork>*>(arg);
    (*work)->runOnce();
    delete work;
}
} // namespace

struct BackgroundTask::State {
    std::shared_ptr<QueuedWork> work;
};

BackgroundTask::BackgroundTask(std::function<void()> work) : state_(std::make_unique<State>()) {
    state_->work = std::make_shared<QueuedWork>(QueuedWork{std::move(work)});
    emscripten_async_call(&runQueued, new std::shared_ptr<QueuedWork>(state_->work), 0);
}
BackgroundTask::BackgroundTask() = default;
BackgroundTask::~BackgroundTask() { join(); }
BackgroundTask::BackgroundTask(BackgroundTask&& other) noexcept = default;
BackgroundTask& BackgroundTask::operator=(BackgroundTask&& other) noexcept {
    if (this != &other) {
        join();
        state_ = std::move(other.state_);
    }
    return *this;
}
bool BackgroundTask::joinable() const { return state_ && state_->work; }
bool BackgroundTask::finished() const { return !state_ || !state_->work || !state_->work->fn; }
void BackgroundTask::join() {
    if (!joinable()) return;
    state_->work->runOnce();
    state_->work.reset();
}

} // namespace engine
