// How each registered field type is read from a layout's JSON and copied when an object is
// cloned. Supported: bool, int32, float, string, Vector2/3/4, Color, Quaternion (Euler
// degrees), enums (integer or registered name), Ref<GameObject>, Ref<Component type>,
// Template, asset handles (std::shared_ptr of an Asset type) and std::vector of these.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Assets.h"
#include "engine/core/Json.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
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
// Registered enum names (see Registry::addEnumNames); declared here to keep codecs header-only.
const std::vector<std::string>* registeredEnumNames(std::type_index type);
std::string componentTypeName(std::type_index type);
// getComponent by dynamic type test; defined with GameObject.
Component* findComponentOf(GameObject* obj, const std::function<bool(Component*)>& isType);

// Enable exists for the partial specializations that match a family of types through enable_if,
// such as enums, component references and asset handles.
template <class T, class Enable = void>
struct FieldCodec; // undefined: an unsupported field type fails to compile

template <>
struct FieldCodec<bool> {
    static std::string typeName() { return "bool"; }
    static void read(const nlohmann::json& j, LoadContext& c, bool& out) {
        if (!j.is_boolean()) c.fail("expected a bool, got " + jsonTypeName(j));
        out = j.get<bool>();
    }
    static void copy(const bool& f, bool& t, const CloneMap&) { t = f; }
};

// A JSON integer as int64; one past INT64_MAX (which would read back negative) as INT64_MAX.
inline std::int64_t wholeNumber(const nlohmann::json& j) {
    // 18446744073709551615 would otherwise come back as -1. Clamped, it stays far above the limits
    // of both callers, so their range checks reject it. Callers must already have checked that the
    // value is an integer.
    if (j.is_number_unsigned() &&
        j.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return std::numeric_limits<std::int64_t>::max();
    return j.get<std::int64_t>();
}

template <>
struct FieldCodec<std::int32_t> {
    static std::string typeName() { return "int"; }
    static void read(const nlohmann::json& j, LoadContext& c, std::int32_t& out) {
        // False for any number stored as floating point, so 3.0 is refused as well as 3.5.
        if (!j.is_number_integer()) c.fail("expected an integer, got " + jsonTypeName(j));
        auto v = wholeNumber(j);
        // Compared as 64-bit before narrowing: 2147483648 fails here instead of wrapping to a
        // negative int.
        if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
            c.fail("integer out of range: " + Json::brief(j));
        out = static_cast<std::int32_t>(v);
    }
    static void copy(const std::int32_t& f, std::int32_t& t, const CloneMap&) { t = f; }
};

inline float readFloat(const nlohmann::json& j, LoadContext& c) {
    if (!j.is_number()) c.fail("expected a number, got " + jsonTypeName(j));
    double d = j.get<double>();
    // Checked while still a double, because converting a value beyond float's range, such as 1e39,
    // is undefined behavior. Integers are accepted too, and precision beyond a float is rounded
    // away silently.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        c.fail("number out of range for a float: " + Json::brief(j));
    return static_cast<float>(d);
}

template <>
struct FieldCodec<float> {
    static std::string typeName() { return "float"; }
    static void read(const nlohmann::json& j, LoadContext& c, float& out) { out = readFloat(j, c); }
    static void copy(const float& f, float& t, const CloneMap&) { t = f; }
};

template <>
struct FieldCodec<std::string> {
    static std::string typeName() { return "string"; }
    static void read(const nlohmann::json& j, LoadContext& c, std::string& out) {
        if (!j.is_string()) c.fail("expected a string, got " + jsonTypeName(j));
        out = j.get<std::string>();
    }
    static void copy(const std::string& f, std::string& t, const CloneMap&) { t = f; }
};

// Fixed-size float tuples: JSON arrays of N numbers.
template <class T, int N>
struct FloatTupleCodec {
    // dst must have room for N floats. Only the elements present in the array are written, so with
    // minCount below N the caller's initial values serve as defaults for the rest.
    static void readInto(const nlohmann::json& j, LoadContext& c, float* dst, int minCount, const char* what) {
        // The upper bound is what keeps the loop below from writing past dst.
        if (!j.is_array() || static_cast<int>(j.size()) < minCount || static_cast<int>(j.size()) > N)
            c.fail(std::string("expected ") + what + ", got " +
                   (j.is_array() ? "an array of " + std::to_string(j.size()) : jsonTypeName(j)));
        for (int i = 0; i < static_cast<int>(j.size()); ++i) {
            // Puts the index in the error path, so a bad y in a vector is reported at segment "1".
            LoadContext::Scope s(c, std::to_string(i));
            dst[i] = readFloat(j[i], c);
        }
    }
};

template <>
struct FieldCodec<Vector2> {
    static std::string typeName() { return "Vector2"; }
    static void read(const nlohmann::json& j, LoadContext& c, Vector2& out) {
        // Read into a local first, so out keeps its old value if an element fails partway; the
        // other tuple codecs do the same.
        float v[2]{};
        FloatTupleCodec<Vector2, 2>::readInto(j, c, v, 2, "[x, y]");
        out = {v[0], v[1]};
    }
    static void copy(const Vector2& f, Vector2& t, const CloneMap&) { t = f; }
};

template <>
struct FieldCodec<Vector3> {
    static std::string typeName() { return "Vector3"; }
    static void read(const nlohmann::json& j, LoadContext& c, Vector3& out) {
        float v[3]{};
        FloatTupleCodec<Vector3, 3>::readInto(j, c, v, 3, "[x, y, z]");
        out = {v[0], v[1], v[2]};
    }
    static void copy(const Vector3& f, Vector3& t, const CloneMap&) { t = f; }
};

template <>
struct FieldCodec<Vector4> {
    static std::string typeName() { return "Vector4"; }
    static void read(const nlohmann::json& j, LoadContext& c, Vector4& out) {
        float v[4]{};
        FloatTupleCodec<Vector4, 4>::readInto(j, c, v, 4, "[x, y, z, w]");
        out = {v[0], v[1], v[2], v[3]};
    }
    static void copy(const Vector4& f, Vector4& t, const CloneMap&) { t = f; }
};

// [r, g, b] or [r, g, b, a], each 0..1; alpha defaults to 1.
template <>
struct FieldCodec<Color> {
    static std::string typeName() { return "Color"; }
    static void read(const nlohmann::json& j, LoadContext& c, Color& out) {
        // The preset 1 is the default alpha: [1, 0, 0] has three elements, leaves v[3] alone and
        // gives (1, 0, 0, 1).
        float v[4]{0, 0, 0, 1};
        FloatTupleCodec<Color, 4>::readInto(j, c, v, 3, "[r, g, b] or [r, g, b, a]");
        out = {v[0], v[1], v[2], v[3]};
    }
    static void copy(const Color& f, Color& t, const CloneMap&) { t = f; }
};

// Euler angles in degrees, [x, y, z].
template <>
struct FieldCodec<Quaternion> {
    static std::string typeName() { return "rotation"; }
    static void read(const nlohmann::json& j, LoadContext& c, Quaternion& out) {
        Vector3 e;
        // Goes through the Vector3 codec, so exactly three numbers are required and a
        // four-component quaternion is rejected.
        FieldCodec<Vector3>::read(j, c, e);
        out = Quaternion::euler(e);
    }
    static void copy(const Quaternion& f, Quaternion& t, const CloneMap&) { t = f; }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static std::string typeName() { return "enum"; }
    static void read(const nlohmann::json& j, LoadContext& c, E& out) {
        // Null when the enum has no registered names; then only integers are accepted.
        const auto* names = registeredEnumNames(typeid(E));
        if (j.is_number_integer()) {
            auto v = wholeNumber(j);
            // With two registered names, 0 and 1 pass and 2 fails. Without names, the only upper
            // limit is 1,000,000. The sign is tested before anything is cast to E.
            if (v < 0 || (names && v >= static_cast<std::int64_t>(names->size())) || v > 1'000'000)
                c.fail("enum value out of range: " + Json::brief(j));
            out = static_cast<E>(v);
            return;
        }
        if (j.is_string() && names) {
            for (std::size_t i = 0; i < names->size(); ++i)
                if ((*names)[i] == j.get<std::string>()) {
                    // The position in the list is the enum value, so names have to be registered
                    // in value order, starting at 0 and without gaps. With names "Idle" and "Run",
                    // both "Run" and 1 read as value 1.
                    out = static_cast<E>(i);
                    return;
                }
            c.fail("unknown enum name " + Json::brief(j));
        }
        // Reached by a string when no names are registered, and by any other kind of value,
        // including a fractional number.
        c.fail("expected an enum value (integer" + std::string(names ? " or name" : "") + "), got " + jsonTypeName(j));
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

// C must be a complete type wherever this is instantiated, since both the base-class test and the
// dynamic_casts need its definition.
template <class C>
struct FieldCodec<Ref<C>, std::enable_if_t<std::is_base_of_v<Component, C>>> {
    static std::string typeName() { return "Ref<" + componentTypeName(typeid(C)) + ">"; }
    static void read(const nlohmann::json& j, LoadContext& c, Ref<C>& out) {
        if (j.is_null()) {
            out.reset();
            return;
        }
        if (!j.is_string()) c.fail("expected an object path (string) or null, got " + jsonTypeName(j));
        // Leaves the field null until the deferred assignment runs, rather than pointing at a
        // former target.
        out.reset();
        // The callback captures out by reference and runs after this read has returned, so the
        // field must stay at the same address until then. It reports a problem by returning a
        // message; an empty string means the reference was set.
        c.deferObject(j.get<std::string>(), [&out](GameObject* obj) -> std::string {
            // The test is a dynamic_cast, so a component derived from C also satisfies a Ref<C>.
            Component* comp = findComponentOf(obj, [](Component* x) { return dynamic_cast<C*>(x) != nullptr; });
            if (!comp) return "object has no " + componentTypeName(typeid(C)) + " component";
            out = Ref<C>(dynamic_cast<C*>(comp));
            return "";
        });
    }
    static void copy(const Ref<C>& f, Ref<C>& t, const CloneMap& m) {
        C* target = f.get();
        // A target inside the cloned tree is swapped for its copy, so a clone refers to its own
        // parts. A target outside the tree isn't in the map and stays shared with the original; a
        // null reference stays null.
        if (Object* mapped = m.lookup(target)) target = dynamic_cast<C*>(mapped);
        t = Ref<C>(target);
    }
};

template <>
struct FieldCodec<Template> {
    static std::string typeName() { return "Template"; }
    static void read(const nlohmann::json& j, LoadContext& c, Template& out) {
        if (j.is_null()) {
            out = Template();
            return;
        }
        if (!j.is_string()) c.fail("expected a template name, got " + jsonTypeName(j));
        out = c.loadTemplate(j.get<std::string>());
    }
    // No lookup in the map: the copy refers to the same template as the source.
    static void copy(const Template& f, Template& t, const CloneMap&) { t = f; }
};

template <class A>
struct FieldCodec<std::shared_ptr<A>, std::enable_if_t<std::is_base_of_v<Asset, A>>> {
    static std::string typeName() { return Assets::kindName(typeid(A)); }
    static void read(const nlohmann::json& j, LoadContext& c, std::shared_ptr<A>& out) {
        if (j.is_null()) {
            out.reset();
            return;
        }
        if (!j.is_string()) c.fail("expected a " + typeName() + " name, got " + jsonTypeName(j));
        std::string error;
        out = Assets::load<A>(j.get<std::string>(), &error);
        // The loader's own message wins when it gives one; otherwise a generic one is built from
        // the asset kind and name. A field is therefore never left null by a failed load, only by
        // an explicit JSON null.
        if (!out) c.fail(error.empty() ? "no " + typeName() + " named '" + j.get<std::string>() + "'" : error);
    }
    // Copies the handle, not the asset, so source and clone share one asset.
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
        // Built on first use and kept for the rest of the program, so describe() runs once per
        // record type and its result must not depend on changing state.
        static const RecordFields<R> f = [] {
            RecordFields<R> r;
            R::describe(r);
            return r;
        }();
        return f;
    }
    static std::string typeName() { return "record"; }
    static void read(const nlohmann::json& j, LoadContext& c, R& out) {
        if (!j.is_object()) c.fail("expected an object, got " + jsonTypeName(j));
        // Driven by the keys in the JSON, not by the field list: a field the object doesn't
        // mention keeps the value out already had, normally the struct's default.
        for (auto& [k, v] : j.items()) {
            LoadContext::Scope s(c, k);
            const typename RecordFields<R>::Entry* e = nullptr;
            for (const auto& x : fields().entries)
                if (x.name == k) e = &x;
            // Catches misspelled keys, which would otherwise leave the default in place unnoticed.
            // The scope is already open, so the path ends with the offending key.
            if (!e) c.fail("unknown field '" + k + "'");
            e->read(v, c, out);
        }
    }
    // Copies only the fields named in describe(); other members of t keep their values.
    static void copy(const R& f, R& t, const CloneMap& m) {
        for (const auto& e : fields().entries) e.copy(f, t, m);
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static std::string typeName() { return "array of " + FieldCodec<T>::typeName(); }
    static void read(const nlohmann::json& j, LoadContext& c, std::vector<T>& out) {
        if (!j.is_array()) c.fail("expected an array, got " + jsonTypeName(j));
        // Sized first: deferred references keep pointers to the elements.
        out.clear();
        // Because the vector was cleared, each element starts from its default, so a record that
        // omits a field doesn't inherit it from an old row. The vector must not be resized again
        // until the deferred references have been assigned.
        out.resize(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            LoadContext::Scope s(c, std::to_string(i));
            FieldCodec<T>::read(j[i], c, out[i]);
        }
    }
    static void copy(const std::vector<T>& f, std::vector<T>& t, const CloneMap& m) {
        // f and t must be different vectors, or this would empty the source before it is read.
        t.clear();
        t.resize(f.size());
        // Goes element by element instead of assigning the whole vector, so that references held
        // in the elements are redirected through the map.
        for (std::size_t i = 0; i < f.size(); ++i) FieldCodec<T>::copy(f[i], t[i], m);
    }
};

} // namespace engine
