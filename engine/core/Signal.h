// Signal: a small typed event. Listeners connect a function and get a Connection; the listener
// stays connected until its Connection is destroyed or disconnected, so a component that keeps
// its Connection as a member is disconnected when it goes. Either side may go first: a
// Connection outliving its Signal disconnects nothing and does no harm.
//
//   engine::Signal<int> scoreChanged;
//   engine::Connection c = scoreChanged.connect([](int score) { ... });
//   scoreChanged.emit(1250);
//
// emit() calls the listeners in the order they connected, each once. A listener connected during
// an emit is first called by the next emit; one disconnected during an emit is not called after
// that. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class Signal;

// Keeps one listener connected; moving it moves the connection.
class Connection {
public:
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Connection(Connection&& other) noexcept : alive_(std::move(other.alive_)) {}
    Connection& operator=(Connection&& other) noexcept {
        if (this != &other) {
            disconnect();
            alive_ = std::move(other.alive_);
        }
        return *this;
    }
    ~Connection() { disconnect(); }

    void disconnect() {
        if (alive_) *alive_ = false;
        alive_.reset();
    }
    bool connected() const { return alive_ && *alive_; }

private:
    template <class...>
    friend class Signal;
    explicit Connection(std::shared_ptr<bool> alive) : alive_(std::move(alive)) {}
    std::shared_ptr<bool> alive_; // shared with the signal's slot; false once disconnected
};

template <class... Args>
class Signal {
public:
    Signal() = default;
    // A copied component starts with no listeners: a listener connected to one object is not
    // connected to its copy.
    Signal(const Signal&) {}
    Signal& operator=(const Signal&) { return *this; }

    [[nodiscard]] Connection connect(std::function<void(Args...)> listener) {
        std::erase_if(slots_, [](const Slot& s) { return !*s.alive; });
        auto alive = std::make_shared<bool>(true);
        slots_.push_back({alive, std::make_shared<std::function<void(Args...)>>(std::move(listener))});
        return Connection(alive);
    }

    void emit(Args... args) const {
        // A copy, so that listeners may connect and disconnect while they are called, and even
        // destroy the signal's owner.
        const std::vector<Slot> now = slots_;
        for (const Slot& slot : now)
            if (*slot.alive) (*slot.call)(args...);
    }

    // Listeners still connected.
    std::size_t listenerCount() const {
        std::size_t n = 0;
        for (const Slot& slot : slots_) n += *slot.alive ? 1 : 0;
        return n;
    }

private:
    struct Slot {
        std::shared_ptr<bool> alive;
        std::shared_ptr<std::function<void(Args...)>> call;
    };
    std::vector<Slot> slots_;
};

} // namespace engine
