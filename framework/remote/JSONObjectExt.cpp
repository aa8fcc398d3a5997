// JSONObjectExt: conversion of std::any values by exact type to an ordered JSON tree.
#include "framework/remote/JSONObjectExt.h"

#include <cstdint>
#include <typeindex>

namespace gd {

namespace {
// Turns std::any values into ordered JSON and its text, and reads text back into a tree. encode
// prints what jsonObjectify builds, and jsonObjectify calls itself for the contents of lists and
// dictionaries. decode runs the parser with a depth limit.
template <class T>
bool numberAs(const std::any& v, double& out) {
    if (v.type() != typeid(T)) return false;
    out = static_cast<double>(std::any_cast<T>(v));
    return true;
}

bool anyNumber(const std::any& v, double& out) {
    // The chain stops at the first exact match and leaves out untouched when there is none.
    // Integers above 2^53 can be rounded: 9007199254740993 becomes 9007199254740992.
    return numberAs<signed char>(v, out) || numberAs<unsigned char>(v, out) || numberAs<short>(v, out) ||
           numberAs<unsigned short>(v, out) || numberAs<int>(v, out) || numberAs<unsigned>(v, out) ||
           numberAs<long>(v, out) || numberAs<unsigned long>(v, out) || numberAs<long long>(v, out) ||
           numberAs<unsigned long long>(v, out) || numberAs<float>(v, out) || numberAs<double>(v, out);
}
} // namespace

std::optional<nlohmann::ordered_json> JSONObjectExt::jsonObjectify(const std::any& value) {
    const std::type_info& t = value.type();
    if (t == typeid(std::string)) return nlohmann::ordered_json(std::any_cast<const std::string&>(value));
    if (t == typeid(JsonList)) {
        nlohmann::ordered_json arr = nlohmann::ordered_json::array();
        for (const std::any& e : std::any_cast<const JsonList&>(value))
            if (auto node = jsonObjectify(e)) arr.push_back(std::move(*node));
        return arr;
    }
    if (t == typeid(JsonDictionary)) {
        nlohmann::ordered_json obj = nlohmann::ordered_json::object();
        // A repeated key keeps its first position and takes the last value that converts.
        for (const auto& [key, e] : std::any_cast<const JsonDictionary&>(value))
            if (auto node = jsonObjectify(e)) obj[key] = std::move(*node);
        return obj;
    }
    if (t == typeid(bool)) return nlohmann::ordered_json(std::any_cast<bool>(value));
    double number = 0;
    if (anyNumber(value, number)) return nlohmann::ordered_json(number);
    return std::nullopt;
}

std::string JSONObjectExt::encode(const std::any& value) {
    auto node = jsonObjectify(value);
    if (!node) return "null";
    // The replace handler substitutes U+FFFD for invalid UTF-8, where the default one would throw.
    return node->dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<nlohmann::ordered_json> JSONObjectExt::decode(const std::string& text) {
    constexpr int kMaxDepth = 64;
    bool tooDeep = false;
    // The outermost container is reported at depth 0, so 64 nested levels pass and the 65th sets
    // the flag.
    nlohmann::ordered_json::parser_callback_t limit = [&](int depth, nlohmann::ordered_json::parse_event_t e,
                                                          nlohmann::ordered_json&) {
        if ((e == nlohmann::ordered_json::parse_event_t::object_start ||
             e == nlohmann::ordered_json::parse_event_t::array_start) &&
            depth >= kMaxDepth)
            tooDeep = true;
        return !tooDeep;
    };
    auto tree = nlohmann::ordered_json::parse(text, limit, false);
    // A tree refused by the callback can come back as null instead of discarded, so the flag has
    // to be tested too.
    if (tooDeep || tree.is_discarded()) return std::nullopt;
    return tree;
}

} // namespace gd
