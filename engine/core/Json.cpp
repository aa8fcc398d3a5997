// JSON helpers on nlohmann-json for outside text.
#include "engine/core/Json.h"

#include "engine/core/Files.h"

namespace engine::Json {

namespace {

// Whether an array or object in `text` opens inside maxDepth others, counting brackets as the
// parser does (not inside strings). A text that is not JSON may stop the parser earlier; it never
// nests deeper than this finds.
bool nestedDeeperThan(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char ch : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (ch == '\\')
                escaped = true;
            else if (ch == '"')
                inString = false;
        } else if (ch == '"') {
            inString = true;
        } else if (ch == '[' || ch == '{') {
            if (depth >= maxDepth) return true;
            ++depth;
        } else if ((ch == ']' || ch == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

} // namespace

std::optional<nlohmann::json> parse(std::string_view text, std::string* error, int maxDepth) {
    // Too deep a text is refused before it is parsed, so no tree is ever deeper than the limit.
    // (nlohmann's parser with a callback, the other way to cut it, looks through a container's
    // elements each time one ends: quadratic over a long array of objects.)
    if (nestedDeeperThan(text, maxDepth)) {
        if (error) *error = "nested deeper than " + std::to_string(maxDepth) + " levels";
        return std::nullopt;
    }
    try {
        return nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& e) {
        if (error) *error = "not valid JSON (byte " + std::to_string(e.byte) + ")";
    } catch (const nlohmann::json::exception&) {
        // Numbers such as 1e400 that do not fit a double.
        if (error) *error = "a number out of range";
    }
    return std::nullopt;
}

std::optional<nlohmann::json> readFile(const std::filesystem::path& file, std::string& error, std::size_t maxBytes,
                                       int maxDepth) {
    const std::string label = briefPath(file.string());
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

namespace {
constexpr std::size_t kBriefMax = 80;
bool continuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
} // namespace

std::string brief(std::string_view text) {
    if (text.size() <= kBriefMax) return std::string(text);
    // Cut before a UTF-8 continuation byte so the message stays valid text.
    std::size_t n = kBriefMax;
    while (n > 0 && continuationByte(text[n])) --n;
    return std::string(text.substr(0, n)) + "...";
}

std::string briefPath(std::string_view path) {
    if (path.size() <= kBriefMax) return std::string(path);
    constexpr std::size_t kHead = 24, kTail = kBriefMax - kHead - 3;
    std::size_t head = kHead, tail = path.size() - kTail;
    while (head > 0 && continuationByte(path[head])) --head;
    while (tail < path.size() && continuationByte(path[tail])) ++tail;
    return std::string(path.substr(0, head)) + "..." + std::string(path.substr(tail));
}

std::string brief(const nlohmann::json& value) { return brief(std::string_view(dump(value))); }

std::string asText(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return value.get<bool>() ? "True" : "False";
    if (value.is_null()) return "";
    return dump(value);
}

} // namespace engine::Json
