// The JSON side of the field codecs: the value checks and their messages, in one place so that
// the sources describing fields need only the codecs' declarations.
#include "engine/core/FieldCodec.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/Json.h"

namespace engine {

namespace {

// A JSON integer as int64; one past INT64_MAX (which would read back negative) as INT64_MAX.
std::int64_t wholeNumber(const nlohmann::json& j) {
    // A value of 2^63 or more has to be caught before the signed conversion. 18446744073709551615
    // would otherwise come back as -1, whereas clamped it stays far above the upper bounds the
    // callers test, and their messages still quote the original number from the JSON.
    if (j.is_number_unsigned() &&
        j.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return std::numeric_limits<std::int64_t>::max();
    return j.get<std::int64_t>();
}

float readFloat(const nlohmann::json& j, LoadContext& c) {
    if (!j.is_number()) c.fail("expected a number, got " + jsonTypeName(j));
    double d = j.get<double>();
    // Tested while still a double, because converting a value outside float's range is undefined:
    // 1e39 fails here, while 1e-50 passes and rounds to 0.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        c.fail("number out of range for a float: " + Json::brief(j));
    return static_cast<float>(d);
}

// Fixed-size float tuples: JSON arrays of at least minCount and at most N numbers.
template <int N>
void readFloats(const nlohmann::json& j, LoadContext& c, float* dst, int minCount, const char* what) {
    // A shorter array that still meets minCount is accepted, and the entries of dst it doesn't
    // reach keep what the caller put there.
    if (!j.is_array() || static_cast<int>(j.size()) < minCount || static_cast<int>(j.size()) > N)
        c.fail(std::string("expected ") + what + ", got " +
               (j.is_array() ? "an array of " + std::to_string(j.size()) : jsonTypeName(j)));
    for (int i = 0; i < static_cast<int>(j.size()); ++i) {
        // Puts the element's index on the path while it is read, so a bad second number is
        // reported at segment 1; the destructor takes it off again even when readFloat throws.
        LoadContext::Scope s(c, std::to_string(i));
        dst[i] = readFloat(j[i], c);
    }
}

} // namespace

void FieldCodec<bool>::read(const nlohmann::json& j, LoadContext& c, bool& out) {
    if (!j.is_boolean()) c.fail("expected a bool, got " + jsonTypeName(j));
    out = j.get<bool>();
}

void FieldCodec<std::int32_t>::read(const nlohmann::json& j, LoadContext& c, std::int32_t& out) {
    // Goes by how the number is written: 3 is an integer, 3.0 is a float and fails.
    if (!j.is_number_integer()) c.fail("expected an integer, got " + jsonTypeName(j));
    auto v = wholeNumber(j);
    // Compared as int64 before narrowing, so 2147483648 fails instead of wrapping to a negative
    // value.
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        c.fail("integer out of range: " + Json::brief(j));
    out = static_cast<std::int32_t>(v);
}

void FieldCodec<float>::read(const nlohmann::json& j, LoadContext& c, float& out) { out = readFloat(j, c); }

void FieldCodec<std::string>::read(const nlohmann::json& j, LoadContext& c, std::string& out) {
    if (!j.is_string()) c.fail("expected a string, got " + jsonTypeName(j));
    out = j.get<std::string>();
}

void FieldCodec<Vector2>::read(const nlohmann::json& j, LoadContext& c, Vector2& out) {
    float v[2]{};
    // The minimum equals N here, so exactly two numbers are required.
    readFloats<2>(j, c, v, 2, "[x, y]");
    out = {v[0], v[1]};
}

void FieldCodec<Vector3>::read(const nlohmann::json& j, LoadContext& c, Vector3& out) {
    float v[3]{};
    readFloats<3>(j, c, v, 3, "[x, y, z]");
    out = {v[0], v[1], v[2]};
}

void FieldCodec<Vector4>::read(const nlohmann::json& j, LoadContext& c, Vector4& out) {
    float v[4]{};
    readFloats<4>(j, c, v, 4, "[x, y, z, w]");
    out = {v[0], v[1], v[2], v[3]};
}

void FieldCodec<Color>::read(const nlohmann::json& j, LoadContext& c, Color& out) {
    // The preset 1 is the alpha that remains when only three numbers are given: [0.5, 0, 0] yields
    // (0.5, 0, 0, 1).
    float v[4]{0, 0, 0, 1};
    readFloats<4>(j, c, v, 3, "[r, g, b] or [r, g, b, a]");
    out = {v[0], v[1], v[2], v[3]};
}

void FieldCodec<Quaternion>::read(const nlohmann::json& j, LoadContext& c, Quaternion& out) {
    Vector3 e;
    // Shares the Vector3 checks, so a four-number quaternion is refused with the "[x, y, z]"
    // message.
    FieldCodec<Vector3>::read(j, c, e);
    out = Quaternion::euler(e);
}

void FieldCodec<Template>::read(const nlohmann::json& j, LoadContext& c, Template& out) {
    // An explicit null overwrites whatever the field held before with a default Template.
    if (j.is_null()) {
        out = Template();
        return;
    }
    if (!j.is_string()) c.fail("expected a template name, got " + jsonTypeName(j));
    out = c.loadTemplate(j.get<std::string>());
}

namespace detail {

std::int64_t readEnumIndex(const nlohmann::json& j, LoadContext& c, std::type_index type) {
    // Null when the enum has no registered names, so it is tested before each use below.
    const auto* names = Registry::enumNames(type);
    if (j.is_number_integer()) {
        auto v = wholeNumber(j);
        // With three names 2 passes and 3 fails. Without names only the fixed limit applies, which
        // also stops the clamped value wholeNumber returns for huge input.
        if (v < 0 || (names && v >= static_cast<std::int64_t>(names->size())) || v > 1'000'000)
            c.fail("enum value out of range: " + Json::brief(j));
        return v;
    }
    if (j.is_string() && names) {
        // The position in the list becomes the enum's value, so names must be registered in the
        // order of enumerators counting from 0. Matching is exact, including case, and the first
        // of two equal names wins.
        for (std::size_t i = 0; i < names->size(); ++i)
            if ((*names)[i] == j.get<std::string>()) return static_cast<std::int64_t>(i);
        c.fail("unknown enum name " + Json::brief(j));
    }
    // Also reached by a string when no names are registered. No return follows because fail always
    // throws.
    c.fail("expected an enum value (integer" + std::string(names ? " or name" : "") + "), got " + jsonTypeName(j));
}

std::optional<std::string> readObjectPath(const nlohmann::json& j, LoadContext& c) {
    // Only null means no reference; an empty string is handed on as a path. The Ref codec resolves
    // the path later through deferObject.
    if (j.is_null()) return std::nullopt;
    if (!j.is_string()) c.fail("expected an object path (string) or null, got " + jsonTypeName(j));
    return j.get<std::string>();
}

std::optional<std::string> readAssetName(const nlohmann::json& j, LoadContext& c, const std::string& kind) {
    if (j.is_null()) return std::nullopt;
    // The kind only words the message; the asset itself is looked up by the codec that called.
    if (!j.is_string()) c.fail("expected a " + kind + " name, got " + jsonTypeName(j));
    return j.get<std::string>();
}

void readMembers(const nlohmann::json& j, LoadContext& c,
                 const std::function<void(const std::string& key, const nlohmann::json& value)>& each) {
    if (!j.is_object()) c.fail("expected an object, got " + jsonTypeName(j));
    for (auto& [k, v] : j.items()) {
        // The key stays on the path until the callback returns, so failures in nested values name
        // every level above them.
        LoadContext::Scope s(c, k);
        each(k, v);
    }
}

std::size_t arraySize(const nlohmann::json& j, LoadContext& c) {
    if (!j.is_array()) c.fail("expected an array, got " + jsonTypeName(j));
    return j.size();
}

// Does no bounds check: i must be below what arraySize returned. The result refers into j and
// lives only as long as it.
const nlohmann::json& arrayElement(const nlohmann::json& j, std::size_t i) { return j[i]; }

} // namespace detail

} // namespace engine
