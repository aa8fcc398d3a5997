// How each registered field type is read from a layout's JSON and copied when an object is
// cloned. Supported: bool, int32, float, string, Vector2/3/4, Color, Quaternion (Euler
// degrees), enums (integer or registered name), Ref<GameObject>, Ref<Component type>,
// Template, asset handles (std::shared_ptr of an Asset type) and std::vector of these.
//
// Included by the sources that describe fields (Describe::field, RecordFields) or read them, and
// by the headers that add a codec of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Assets.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/Template.h"

namespace engine {

// Reads typed component fields from layout JSON and copies them between objects during a clone.
// The field's C++ type selects a FieldCodec specialization at compile time, and codecs for vectors
// and records hand each element or member to the codec of its own type, so nesting works without
// extra code. Reads share a LoadContext, which tracks the JSON path for error messages and
// postpones component references until the layout's objects exist. Copies share a CloneMap, which
// has to hold the source-to-copy pairs before the fields are copied, because a component reference
// missing from it keeps its original target.
class GameObject;
class Component;

// A layout that cannot be loaded. The message names the file and the JSON path.
class LayoutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// State shared by the reads of one layout. The codecs only use this interface; how object paths
// are resolved and templates are found is left to the derived class.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    // Throws LayoutError "<file>: at <json path>: <what>".
    [[noreturn]] void fail(const std::string& what) const;
    std::string where() const;
    const std::string& file() const { return file_; }

    // Scoped JSON path segment ("components", "3", "_speed").
    class Scope {
    public:
        // Scopes must nest like the locals they are, since the destructor pops whatever segment is
        // last. When fail() throws, the path is still complete as the message is built, and
        // unwinding then pops each segment, leaving the path balanced for whoever catches the
        // error.
        Scope(LoadContext& c, std::string seg) : c_(c) { c_.path_.push_back(std::move(seg)); }
        ~Scope() { c_.path_.pop_back(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        LoadContext& c_;
    };

    // Resolves an object path once every object of the layout exists; `assign` is called with
    // the object, or the load fails naming the path as it was here.
    virtual void deferObject(const std::string& path, std::function<std::string(GameObject*)> assign) = 0;
    // Called during the read, not deferred. The Template codec stores the result without checking
    // it, so an implementation reports a name it can't load by failing itself.
    virtual Template loadTemplate(const std::string& name) = 0;

protected:
    std::string file_;
    // Segments from the outermost to the innermost; only Scope adds or removes them in this
    // header.
    std::vector<std::string> path_;
};

// Source object -> its copy, for every object and component of a cloned tree.
struct CloneMap {
    // Neither side is owned. Keys are compared by address, so the source objects have to stay
    // alive while the map is in use.
    std::unordered_map<const Object*, Object*> map;
    // Returns null for an object outside the cloned tree, which callers take to mean "keep the
    // original".
    Object* lookup(const Object* o) const {
        auto it = map.find(o);
        return it == map.end() ? nullptr : it->second;
    }
};

std::string jsonTypeName(const nlohmann::json& j);
std::string componentTypeName(std::type_index type);
// getComponent by dynamic type test; defined with GameObject.
Component* findComponentOf(GameObject* obj, const std::function<bool(Component*)>& isType);

// The JSON side of the codecs, defined in FieldCodec.cpp so that a source describing fields does
// not compile the JSON library. Each fails through `c` with the same messages a codec gives.
namespace detail {
// The index of an enum value: an integer below the registered names' count (below 1 000 000
// when none are registered), or one of the names.
std::int64_t readEnumIndex(const nlohmann::json& j, LoadContext& c, std::type_index type);
// An object path, or none for null; anything else fails.
std::optional<std::string> readObjectPath(const nlohmann::json& j, LoadContext& c);
// An asset's name, or none for null; anything else fails ("expected a <kind> name").
std::optional<std::string> readAssetName(const nlohmann::json& j, LoadContext& c, const std::string& kind);
// Each member of an object, in its order, with its key as the path segment.
void readMembers(const nlohmann::json& j, LoadContext& c,
                 const std::function<void(const std::string& key, const nlohmann::json& value)>& each);
// The size of an array (anything else fails) and its element i.
std::size_t arraySize(const nlohmann::json& j, LoadContext& c);
const nlohmann::json& arrayElement(const nlohmann::json& j, std::size_t i);
} // namespace detail

template <>
struct FieldCodec<bool> {
    static std::string typeName() { return "bool"; }
    static void read(const nlohmann::json& j, LoadContext& c, bool& out);
    static void copy(const bool& f, bool& t, const CloneMap&) { t = f; }
};

template <>
struct FieldCodec<std::int32_t> {
    static std::string typeName() { return "int"; }
    static void read(const nlohmann::json& j, LoadContext& c, std::int32_t& out);
    static void copy(const std::int32_t& f, std::int32_t& t, const CloneMap&) { t = f; }
};

template <>
struct FieldCodec<float> {
    static std::string typeName() { return "float"; }
    static void read(const nlohmann::json& j, LoadContext& c, float& out);
    static void copy(const float& f, float& t, const CloneMap&) { t = f; }
};

template <>
struct FieldCodec<std::string> {
    static std::string typeName() { return "string"; }
    static void read(const nlohmann::json& j, LoadContext& c, std::string& out);
    static void copy(const std::string& f, std::string& t, const CloneMap&) { t = f; }
};

// Vectors and colours: JSON arrays of numbers.
template <>
struct FieldCodec<Vector2> {
    static std::string typeName() { return "Vector2"; }
    static void read(const nlohmann::json& j, LoadContext& c, Vector2& out);
    static void copy(const Vector2& f, Vector2& t, const CloneMap&) { t = f; }
};

template <>
struct FieldCodec<Vector3> {
    static std::string typeName() { return "Vector3"; }
    static void read(const nlohmann::json& j, LoadContext& c, Vector3& out);
    static void copy(const Vector3& f, Vector3& t, const CloneMap&) { t = f; }
};

template <>
struct FieldCodec<Vector4> {
    static std::string typeName() { return "Vector4"; }
    static void read(const nlohmann::json& j, LoadContext& c, Vector4& out);
    static void copy(const Vector4& f, Vector4& t, const CloneMap&) { t = f; }
};

// [r, g, b] or [r, g, b, a], each 0..1; alpha defaults to 1.
template <>
struct FieldCodec<Color> {
    static std::string typeName() { return "Color"; }
    static void read(const nlohmann::json& j, LoadContext& c, Color& out);
    static void copy(const Color& f, Color& t, const CloneMap&) { t = f; }
};

// Euler angles in degrees, [x, y, z].
template <>
struct FieldCodec<Quaternion> {
    static std::string typeName() { return "rotation"; }
    static void read(const nlohmann::json& j, LoadContext& c, Quaternion& out);
    static void copy(const Quaternion& f, Quaternion& t, const CloneMap&) { t = f; }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static std::string typeName() { return "enum"; }
    static void read(const nlohmann::json& j, LoadContext& c, E& out) {
        out = static_cast<E>(detail::readEnumIndex(j, c, typeid(E)));
    }
    static void copy(const E& f, E& t, const CloneMap&) { t = f; }
};

template <>
struct FieldCodec<Ref<GameObject>> {
    static std::string typeName() { return "Ref<GameObject>"; }
    // Members of a full specialization are ordinary functions, not templates, so the definitions
    // of read and copy belong in one source file unless marked inline.
    static void read(const nlohmann::json& j, LoadContext& c, Ref<GameObject>& out);
    static void copy(const Ref<GameObject>& f, Ref<GameObject>& t, const CloneMap& m);
};

template <class C>
struct FieldCodec<Ref<C>, std::enable_if_t<std::is_base_of_v<Component, C>>> {
    static std::string typeName() { return "Ref<" + componentTypeName(typeid(C)) + ">"; }
    static void read(const nlohmann::json& j, LoadContext& c, Ref<C>& out) {
        std::optional<std::string> path = detail::readObjectPath(j, c);
        out.reset();
        if (!path) return;
        c.deferObject(*path, [&out](GameObject* obj) -> std::string {
            Component* comp = findComponentOf(obj, [](Component* x) { return dynamic_cast<C*>(x) != nullptr; });
            if (!comp) return "object has no " + componentTypeName(typeid(C)) + " component";
            out = Ref<C>(dynamic_cast<C*>(comp));
            return "";
        });
    }
    static void copy(const Ref<C>& f, Ref<C>& t, const CloneMap& m) {
        C* target = f.get();
        if (Object* mapped = m.lookup(target)) target = dynamic_cast<C*>(mapped);
        t = Ref<C>(target);
    }
};

template <>
struct FieldCodec<Template> {
    static std::string typeName() { return "Template"; }
    static void read(const nlohmann::json& j, LoadContext& c, Template& out);
    static void copy(const Template& f, Template& t, const CloneMap&) { t = f; }
};

template <class A>
struct FieldCodec<std::shared_ptr<A>, std::enable_if_t<std::is_base_of_v<Asset, A>>> {
    static std::string typeName() { return Assets::kindName(typeid(A)); }
    static void read(const nlohmann::json& j, LoadContext& c, std::shared_ptr<A>& out) {
        std::optional<std::string> name = detail::readAssetName(j, c, typeName());
        if (!name) {
            out.reset();
            return;
        }
        std::string error;
        out = Assets::load<A>(*name, &error);
        if (!out) c.fail(error.empty() ? "no " + typeName() + " named '" + *name + "'" : error);
    }
    static void copy(const std::shared_ptr<A>& f, std::shared_ptr<A>& t, const CloneMap&) { t = f; }
};

// Plain records (editor data rows such as a difficulty level): a struct with
//   static void describe(RecordFields<R>& r) { r.field("_name", &R::_name); ... }
// read from a JSON object by field name; every key must be a known field.
template <class R>
class RecordFields {
public:
    // One field with its type erased: the functions know the member and its codec, so fields of
    // different types can sit in one list.
    struct Entry {
        std::string name;
        std::function<void(const nlohmann::json&, LoadContext&, R&)> read;
        std::function<void(const R&, R&, const CloneMap&)> copy;
    };
    // M is deduced from the member pointer, which fixes the codec at compile time; a member of an
    // unsupported type fails to compile here. Returns the list itself so calls can be chained.
    template <class M>
    RecordFields& field(const std::string& name, M R::*member) {
        entries.push_back(
            {name, [member](const nlohmann::json& j, LoadContext& c, R& r) { FieldCodec<M>::read(j, c, r.*member); },
             [member](const R& f, R& t, const CloneMap& m) { FieldCodec<M>::copy(f.*member, t.*member, m); }});
        return *this;
    }
    std::vector<Entry> entries;
};

// Satisfied by a type for which R::describe(r) compiles; this is what routes a plain struct to the
// codec below.
template <class R>
concept Record = requires(RecordFields<R>& r) {
    R::describe(r);
};

template <Record R>
struct FieldCodec<R> {
    static const RecordFields<R>& fields() {
        static const RecordFields<R> f = [] {
            RecordFields<R> r;
            R::describe(r);
            return r;
        }();
        return f;
    }
    static std::string typeName() { return "record"; }
    static void read(const nlohmann::json& j, LoadContext& c, R& out) {
        detail::readMembers(j, c, [&](const std::string& k, const nlohmann::json& v) {
            const typename RecordFields<R>::Entry* e = nullptr;
            for (const auto& x : fields().entries)
                if (x.name == k) e = &x;
            if (!e) c.fail("unknown field '" + k + "'");
            e->read(v, c, out);
        });
    }
    static void copy(const R& f, R& t, const CloneMap& m) {
        for (const auto& e : fields().entries) e.copy(f, t, m);
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static std::string typeName() { return "array of " + FieldCodec<T>::typeName(); }
    static void read(const nlohmann::json& j, LoadContext& c, std::vector<T>& out) {
        std::size_t n = detail::arraySize(j, c);
        // Sized first: deferred references keep pointers to the elements.
        out.clear();
        out.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            LoadContext::Scope s(c, std::to_string(i));
            FieldCodec<T>::read(detail::arrayElement(j, i), c, out[i]);
        }
    }
    static void copy(const std::vector<T>& f, std::vector<T>& t, const CloneMap& m) {
        t.clear();
        t.resize(f.size());
        for (std::size_t i = 0; i < f.size(); ++i) FieldCodec<T>::copy(f[i], t[i], m);
    }
};

} // namespace engine
