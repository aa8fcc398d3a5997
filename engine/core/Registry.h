// Registry: component types by name, with their fields and methods, so that layouts, cloning,
// click bindings, host messages, timed invocation and tests can reach them by name.
//
//   void Spinner::describe(Describe<Spinner>& d) {
//       d.field("_speed", &Spinner::_speed).method("Reverse", &Spinner::Reverse);
//   }
//   Registry::add<Spinner>("Spinner");
//
// This header is the registration API only: a source whose describe() registers fields
// (d.field) includes engine/core/FieldCodec.h, which reads and copies them.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Component.h"

namespace engine {

class LoadContext;
struct CloneMap;
// How a field type is read and copied (engine/core/FieldCodec.h); undefined for a type no codec
// supports, so that describing such a field fails to compile.
template <class T, class Enable = void>
struct FieldCodec;
// The fields of a plain record type (engine/core/FieldCodec.h).
template <class R>
class RecordFields;
// Whether a codec for M is declared here (engine/core/FieldCodec.h, or a type's own header).
template <class M>
concept HasFieldCodec = requires {
    sizeof(FieldCodec<M>);
};

struct FieldInfo {
    std::string name;
    std::string typeName;                // for messages, e.g. "float", "array of Ref<GameObject>"
    std::type_index type = typeid(void); // the member's C++ type
    // The member itself, for tools that show and edit live values (the developer overlay); a
    // T* where T is `type`, valid while the component lives.
    std::function<void*(Component&)> address;
    std::function<void(Component&, const nlohmann::json&, LoadContext&)> read;
    std::function<void(const Component& from, Component& to, const CloneMap&)> copy;
};

struct MethodInfo {
    std::function<void(Component&)> call;                         // no argument
    std::function<void(Component&, const std::string&)> callText; // one text argument
    std::function<void(Component&, Component*)> callObject;       // the pressed item, or nullptr
    // Whether a component is of the type callObject takes (empty when there is no callObject).
    std::function<bool(const Component*)> accepts;
};

// The per-frame hooks a component type overrides, as bits; the engine visits a component for a
// hook only when its type has it. Types that are not registered count as having them all.
enum FrameHook : unsigned {
    kHookFixedUpdate = 1u << 0,
    kHookUpdate = 1u << 1,
    kHookLateUpdate = 1u << 2,
    kHookOnGUI = 1u << 3,
    kAllFrameHooks = (1u << 4) - 1,
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    unsigned frameHooks = kAllFrameHooks;
    std::function<std::unique_ptr<Component>()> create; // empty for abstract types
    std::vector<FieldInfo> fields;
    std::map<std::string, MethodInfo> methods;
    const FieldInfo* findField(const std::string& n) const;
    const MethodInfo* findMethod(const std::string& n) const;
};

template <class T>
class Describe {
public:
    explicit Describe(TypeInfo& info) : info_(info) {}

    template <class M, class Owner>
    requires std::is_base_of_v<Owner, T> Describe& field(const std::string& name, M Owner::*member) {
        static_assert(HasFieldCodec<M>, "no field codec for this member's type: the source that describes "
                                        "fields includes engine/core/FieldCodec.h (and the type's own codec)");
        FieldInfo f;
        f.name = name;
        f.typeName = FieldCodec<M>::typeName();
        f.type = typeid(M);
        f.address = [member](Component& c) -> void* { return &(static_cast<T&>(c).*member); };
        f.read = [member](Component& c, const nlohmann::json& j, LoadContext& ctx) {
            FieldCodec<M>::read(j, ctx, static_cast<T&>(c).*member);
        };
        f.copy = [member](const Component& from, Component& to, const CloneMap& map) {
            FieldCodec<M>::copy(static_cast<const T&>(from).*member, static_cast<T&>(to).*member, map);
        };
        for (auto& existing : info_.fields)
            if (existing.name == name) {
                existing = std::move(f);
                return *this;
            }
        info_.fields.push_back(std::move(f));
        return *this;
    }

    template <class Owner>
    requires std::is_base_of_v<Owner, T> Describe& method(const std::string& name, void (Owner::*fn)()) {
        info_.methods[name].call = [fn](Component& c) { (static_cast<T&>(c).*fn)(); };
        return *this;
    }
    template <class Owner>
    requires std::is_base_of_v<Owner, T> Describe& method(const std::string& name,
                                                          void (Owner::*fn)(const std::string&)) {
        info_.methods[name].callText = [fn](Component& c, const std::string& a) { (static_cast<T&>(c).*fn)(a); };
        return *this;
    }
    template <class Owner, class Arg>
    requires std::is_base_of_v<Owner, T> && std::is_base_of_v<Component, Arg> Describe&
    method(const std::string& name, void (Owner::*fn)(Arg*)) {
        info_.methods[name].callObject = [fn](Component& c, Component* arg) {
            (static_cast<T&>(c).*fn)(dynamic_cast<Arg*>(arg));
        };
        info_.methods[name].accepts = [](const Component* c) { return dynamic_cast<const Arg*>(c) != nullptr; };
        return *this;
    }

    // Takes over the fields and methods of a registered base type's describe().
    template <class Base>
    requires std::is_base_of_v<Base, T> Describe& inherit() {
        Describe<Base> base(info_);
        Base::describe(base);
        return *this;
    }

private:
    TypeInfo& info_;
};

namespace Registry {

// Registers T under `name` using T::describe(Describe<T>&) when T has one. Registering the
// same type again is a no-op; a different type under a taken name throws std::logic_error.
template <class T>
const TypeInfo& add(const std::string& name);

const TypeInfo* find(const std::string& name);
const TypeInfo* find(std::type_index type);
std::vector<std::string> typeNames();

// Enums by name in layouts: index i of `names` is the value i.
void addEnumNames(std::type_index type, std::vector<std::string> names);
const std::vector<std::string>* enumNames(std::type_index type);

// Internal: stores a type built by add<T>().
const TypeInfo& store(TypeInfo info);

} // namespace Registry

template <class T>
concept HasDescribe = requires(Describe<T>& d) {
    T::describe(d);
};

namespace detail {
// Whether T leaves a hook as Component has it: `&T::hook` then names Component's member. A name
// T cannot show unambiguously (overloaded, private) counts as overridden.
template <class T>
concept KeepsFixedUpdate = requires {
    requires std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()>;
};
template <class T>
concept KeepsUpdate = requires {
    requires std::is_same_v<decltype(&T::update), void (Component::*)()>;
};
template <class T>
concept KeepsLateUpdate = requires {
    requires std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>;
};
template <class T>
concept KeepsOnGUI = requires {
    requires std::is_same_v<decltype(&T::onGUI), void (Component::*)()>;
};
} // namespace detail

template <class T>
constexpr unsigned frameHooksOf() {
    return (detail::KeepsFixedUpdate<T> ? 0u : kHookFixedUpdate) | (detail::KeepsUpdate<T> ? 0u : kHookUpdate) |
           (detail::KeepsLateUpdate<T> ? 0u : kHookLateUpdate) | (detail::KeepsOnGUI<T> ? 0u : kHookOnGUI);
}

template <class T>
const TypeInfo& Registry::add(const std::string& name) {
    if (const TypeInfo* existing = find(std::type_index(typeid(T)))) return *existing;
    TypeInfo info;
    info.name = name;
    info.type = typeid(T);
    info.frameHooks = frameHooksOf<T>();
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
        info.create = [] { return std::unique_ptr<Component>(new T()); };
    if constexpr (HasDescribe<T>) {
        Describe<T> d(info);
        T::describe(d);
    }
    return store(std::move(info));
}

} // namespace engine
