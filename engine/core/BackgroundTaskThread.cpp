// BackgroundTask on a std::thread (the desktop).
#include "engine/core/BackgroundTask.h"

#include <atomic>
#include <thread>

namespace engine {

// Runs the work on a std::thread that holds a raw pointer to this heap State, so moving the task
// leaves that pointer valid. The flag is set last, hence finished() implies the work has returned.
struct BackgroundTask::State {
    std::thread thread;
    std::atomic<bool> done{false};
};

BackgroundTask::BackgroundTask(std::function<void()> work) : state_(std::make_unique<State>()) {
    state_->thread = std::thread([work = std::move(work), state = state_.get()] {
        work();
        state->done = true;
    });
}
BackgroundTask::BackgroundTask() = default;
BackgroundTask::~BackgroundTask() { join(); }
BackgroundTask::BackgroundTask(BackgroundTask&& other) noexcept = default;
BackgroundTask& BackgroundTask::operator=(BackgroundTask&& other) noexcept {
    if (this != &other) {
        // Replacing State first would free it under a running thread, and destroying a joinable
        // std::thread terminates the program.
        join();
        state_ = std::move(other.state_);
    }
    return *this;
}
bool BackgroundTask::joinable() const { return state_ && state_->thread.joinable(); }
bool BackgroundTask::finished() const { return !state_ || state_->done; }
void BackgroundTask::join() {
    if (joinable()) state_->thread.join();
}

} // namespace engine
