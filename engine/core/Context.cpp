// The per-engine context: typed slots and the choice of the current context.
#include "engine/core/Context.h"

#include "engine/core/Engine.h"

namespace engine {

std::size_t detail::nextContextSlot() {
    static std::size_t next = 0;
    return next++;
}

Context::~Context() {
    // Newest first: a value may refer to one made before it.
    for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
        Slot& s = slots_[*it];
        s.destroy(s.value);
        s.value = nullptr;
    }
}

Context& Context::root() {
    static Context r;
    return r;
}

Context& Context::current() { return Engine::hasCurrent() ? Engine::current().context() : root(); }

} // namespace engine
