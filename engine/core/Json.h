// JSON helpers for text that comes from outside (files, network replies): a parse that never
// throws and bounds the nesting depth, a bounded file reader, a compact print that survives
// invalid UTF-8, and short forms of values for messages.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine::Json {

// Deepest nesting of arrays and objects a document may have.
constexpr int kMaxDepth = 64;
// Largest JSON file (settings, layouts) the readers take, in bytes.
constexpr std::size_t kMaxFileBytes = 8u << 20;

// Parses `text` as one JSON value. On failure returns nothing and, when `error` is given, says
// why ("not valid JSON (byte 12)", "a number out of range", "nested deeper than 64 levels").
std::optional<nlohmann::json> parse(std::string_view text, std::string* error = nullptr, int maxDepth = kMaxDepth);

// Reads and parses a JSON file, which must be a regular file of at most `maxBytes`. On failure
// returns nothing and sets `error` to a message that begins with the file's name.
std::optional<nlohmann::json> readFile(const std::filesystem::path& file, std::string& error,
                                       std::size_t maxBytes = kMaxFileBytes, int maxDepth = kMaxDepth);

// Compact JSON text (no spaces or line breaks); invalid UTF-8 in strings becomes U+FFFD.
std::string dump(const nlohmann::json& value);

// The compact text of a value for a message, cut to about 80 characters ("..." marks the cut).
std::string brief(const nlohmann::json& value);
// `text` cut to about 80 characters the same way.
std::string brief(std::string_view text);
// A file path for a message, cut to about 80 characters in the middle ("..." marks the cut), so
// that its start and its file name stay.
std::string briefPath(std::string_view path);

// The value as text the way a record reader takes it into a text field: a string as it is,
// true and false as "True" and "False", null as "", anything else as its compact JSON text.
std::string asText(const nlohmann::json& value);

} // namespace engine::Json
