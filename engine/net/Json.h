// JSON helpers for text that comes from outside (network replies): a parse that never throws
// and bounds the nesting depth, and a compact print that survives invalid UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine::Json {

// Parses `text` as one JSON value. On failure returns nothing and, when `error` is given, says
// why ("not valid JSON at byte 12", "nested deeper than 64 levels").
std::optional<nlohmann::json> parse(std::string_view text, std::string* error = nullptr, int maxDepth = 64);

// Compact JSON text (no spaces or line breaks); invalid UTF-8 in strings becomes U+FFFD.
std::string dump(const nlohmann::json& value);

// The value as text the way a record reader takes it into a text field: a string as it is,
// true and false as "True" and "False", null as "", anything else as its compact JSON text.
std::string asText(const nlohmann::json& value);

} // namespace engine::Json
