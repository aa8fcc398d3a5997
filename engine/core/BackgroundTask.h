// BackgroundTask: a piece of work run away from the frame that called for it: on a worker thread
// on the desktop; in the browser, which gives the page no threads, from the event loop once the
// current frame has returned. Either way the caller must not assume it has run before join().
#pragma once

#include <functional>
#include <memory>

namespace engine {

class BackgroundTask {
public:
    BackgroundTask();
    // Starts WORK. It may touch only what is safe from another thread.
    explicit BackgroundTask(std::function<void()> work);
    // Joins (see join()).
    ~BackgroundTask();
    BackgroundTask(BackgroundTask&& other) noexcept;
    // Joins the task held before taking OTHER's.
    BackgroundTask& operator=(BackgroundTask&& other) noexcept;
    BackgroundTask(const BackgroundTask&) = delete;
    BackgroundTask& operator=(const BackgroundTask&) = delete;

    // True while a started task has not been joined.
    bool joinable() const;
    // True once the work has run (joining then returns at once).
    bool finished() const;
    // Returns once the work has run: waits for the thread, or in the browser runs the work now
    // when the event loop has not yet.
    void join();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace engine
