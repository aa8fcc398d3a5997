// A component's field by its registered name, reached the way layouts and the developer overlay
// reach it: for tests that put a component into a given state without its operations (fields
// such as StatusOfGame's state are private to the class that owns them).
#pragma once

#include <stdexcept>
#include <string>
#include <typeindex>

#include "engine/core/Registry.h"

namespace gdtest {

// The field `name` of `c`, which must be registered with exactly the type M; throws otherwise.
template <class M>
M& field(engine::Component& c, const std::string& name) {
    const engine::TypeInfo* type = engine::Registry::find(std::type_index(typeid(c)));
    const engine::FieldInfo* f = type ? type->findField(name) : nullptr;
    if (!f) throw std::logic_error("no registered field " + name);
    if (f->type != std::type_index(typeid(M))) throw std::logic_error("field " + name + " is a " + f->typeName);
    return *static_cast<M*>(f->address(c));
}

} // namespace gdtest
