// JSON helpers on nlohmann-json for outside text.
#include "engine/net/Json.h"

namespace engine::Json {

// Parses JSON text into a value or an error message, and turns values back into text; asText
// leaves to dump what is not a string, boolean or null.
std::optional<nlohmann::json> parse(std::string_view text, std::string* error, int maxDepth) {
    bool tooDeep = false;
    nlohmann::json::parser_callback_t limit = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
        // The outermost container has depth 0, so with maxDepth 2 "[[1]]" passes and "[[[1]]]"
        // does not.
        if ((event == nlohmann::json::parse_event_t::object_start || event == nlohmann::json::parse_event_t::array_start) &&
            depth >= maxDepth)
            tooDeep = true;
        return !tooDeep;
    };
    nlohmann::json v = nlohmann::json::parse(text.begin(), text.end(), limit, /*allow_exceptions=*/false);
    // Tested before the syntax result, so text that passes the limit and later turns out malformed
    // is reported as too deep.
    if (tooDeep) {
        if (error) *error = "nested deeper than " + std::to_string(maxDepth) + " levels";
        return std::nullopt;
    }
    if (v.is_discarded()) {
        if (error) *error = "not valid JSON";
        return std::nullopt;
    }
    return v;
}

std::string dump(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string asText(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return value.get<bool>() ? "True" : "False";
    if (value.is_null()) return "";
    return dump(value);
}

} // namespace engine::Json
