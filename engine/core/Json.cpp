// JSON helpers on nlohmann-json for outside text.
#include "engine/core/Json.h"

#include "engine/core/Files.h"

namespace engine::Json {

std::optional<nlohmann::json> parse(std::string_view text, std::string* error, int maxDepth) {
    bool tooDeep = false;
    nlohmann::json::parser_callback_t limit = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
        if ((event == nlohmann::json::parse_event_t::object_start ||
             event == nlohmann::json::parse_event_t::array_start) &&
            depth >= maxDepth)
            tooDeep = true;
        return !tooDeep;
    };
    // The parser itself does not recurse; discarding past the limit keeps the tree shallow.
    nlohmann::json v;
    try {
        v = nlohmann::json::parse(text.begin(), text.end(), limit);
    } catch (const nlohmann::json::parse_error& e) {
        if (error)
            *error = tooDeep ? "nested deeper than " + std::to_string(maxDepth) + " levels"
                             : "not valid JSON (byte " + std::to_string(e.byte) + ")";
        return std::nullopt;
    } catch (const nlohmann::json::exception&) {
        // Numbers such as 1e400 that do not fit a double.
        if (error) *error = "a number out of range";
        return std::nullopt;
    }
    if (tooDeep) {
        if (error) *error = "nested deeper than " + std::to_string(maxDepth) + " levels";
        return std::nullopt;
    }
    return v;
}

std::optional<nlohmann::json> readFile(const std::filesystem::path& file, std::string& error, std::size_t maxBytes,
                                       int maxDepth) {
    const std::string label = file.string();
    // A device, a pipe or a folder is refused before a byte is read, so /dev/zero cannot fill
    // the memory and a FIFO cannot hang the reader.
    Files::ReadResult read = Files::readRegular(file, maxBytes);
    if (!read.bytes) {
        error = label + ": " + read.message;
        return std::nullopt;
    }
    std::string why;
    auto doc = parse(*read.bytes, &why, maxDepth);
    if (!doc) error = label + ": " + why;
    return doc;
}

std::string dump(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string brief(std::string_view text) {
    constexpr std::size_t kMax = 80;
    if (text.size() <= kMax) return std::string(text);
    // Cut before a UTF-8 continuation byte so the message stays valid text.
    std::size_t n = kMax;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return std::string(text.substr(0, n)) + "...";
}

std::string brief(const nlohmann::json& value) { return brief(std::string_view(dump(value))); }

std::string asText(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return value.get<bool>() ? "True" : "False";
    if (value.is_null()) return "";
    return dump(value);
}

} // namespace engine::Json
