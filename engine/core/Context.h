// Context: the per-run services of one engine (input, the screen size, the lighting, the
// systems, the objects published as `instance`), each in a slot keyed by its type. Every engine
// owns one; the facades (Input::, Screen::, RenderSettings::, X::instance) read the context of
// the current engine, or the process root context when no engine is current. Two engines in one
// process therefore never see each other's state.
//
// What stays process-wide, outside any context: what is configured before any engine exists
// and lives as long as the process (the log, the settings, the preference store, the asset
// roots and caches, the online client), the registry's tables and what modules register at
// start (static type information), and the platform resources there is one of (the host bridge
// and its message queue, the HTTP workers, the font rasteriser, the analytics clients, the
// system's browser and share sheet, the web page's name field); docs/ARCHITECTURE.md lists them.
// The random generator is not among them: each engine has its own, started from where the root
// context's stands, so a seed set before the engine exists holds for it.
//
//   struct Lighting { Color ambient; };
//   Lighting& l = engine::Context::current().get<Lighting>(); // made on first use
//
// Main thread only. A slot's value lives until its context is destroyed (with its engine, after
// the engine's objects and systems); values are destroyed newest slot first.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

namespace detail {
std::size_t nextContextSlot();
// The slot of T in every context: a number given out once per type, the first time it is asked.
template <class T>
std::size_t contextSlot() {
    static const std::size_t slot = nextContextSlot();
    return slot;
}
} // namespace detail

class Context {
public:
    Context() = default;
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // The current engine's context, or the root when no engine is current.
    static Context& current();
    // The process's own context: what is set while no engine exists.
    static Context& root();

    // The T of this context, default-constructed (and owned) on first use.
    template <class T>
    T& get() {
        Slot& s = slot(detail::contextSlot<T>());
        if (!s.value) {
            s.value = new T();
            s.destroy = [](void* p) { delete static_cast<T*>(p); };
            order_.push_back(detail::contextSlot<T>());
        }
        return *static_cast<T*>(s.value);
    }
    // The T of this context if one was made, else nullptr.
    template <class T>
    T* find() const {
        const std::size_t i = detail::contextSlot<T>();
        return i < slots_.size() ? static_cast<T*>(slots_[i].value) : nullptr;
    }

private:
    struct Slot {
        void* value = nullptr;
        void (*destroy)(void*) = nullptr;
    };
    Slot& slot(std::size_t i) {
        if (i >= slots_.size()) slots_.resize(i + 1);
        return slots_[i];
    }
    std::vector<Slot> slots_;
    std::vector<std::size_t> order_; // slots in the order their values were made
};

// The context of the engine an object belongs to: a game object's (its scene's engine) or a
// component's (its object's); nullptr for an object of no engine. Defined with GameObject.
Context* contextOf(const Object& object);

// A reference to the one published object of a class (`X::instance = this`): each engine has its
// own. Publishing an object writes it into the context of the engine it belongs to, whichever
// engine is current (an object made in an engine that is not current is published there); an
// object of no engine, reading and clearing use the current context. Reads like the Ref it
// holds; does not own.
template <class T>
class ContextRef {
public:
    ContextRef& operator=(T* target) {
        ref(target) = Ref<T>(target);
        return *this;
    }
    ContextRef& operator=(const Ref<T>& target) {
        ref(target.get()) = target;
        return *this;
    }
    ContextRef& operator=(std::nullptr_t) {
        ref().reset();
        return *this;
    }
    T* get() const { return ref().get(); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator Ref<T>() const { return ref(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset() { ref().reset(); }

private:
    struct Held {
        Ref<T> ref;
    };
    static Ref<T>& ref() { return Context::current().get<Held>().ref; }
    static Ref<T>& ref(const T* target) {
        Context* owner = target ? contextOf(*target) : nullptr;
        return (owner ? *owner : Context::current()).template get<Held>().ref;
    }
};

} // namespace engine
