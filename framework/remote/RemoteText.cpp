// Log-safe forms of outside text.
#include "framework/remote/RemoteText.h"

#include <vector>

#include "engine/core/Json.h"

namespace gd::RemoteText {

std::string forLog(std::string_view text) {
    constexpr std::size_t kMax = 512;
    std::string out;
    std::size_t n = std::min(text.size(), kMax);
    out.reserve(n + 32);
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        out += (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
    }
    if (text.size() > kMax) out += " ... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

namespace {
bool isSecretKey(const std::string& key) { return key == "SingularAPIKey" || key == "SingularSecretKey"; }

// Replaces the secret members' values by "***" and collects the values as they print.
void mask(nlohmann::json& v, std::vector<std::string>& secrets) {
    if (v.is_object()) {
        for (auto& [key, value] : v.items()) {
            if (isSecretKey(key)) {
                std::string printed = engine::Json::dump(value);
                if (value.is_string()) printed = printed.substr(1, printed.size() - 2); // without the quotes
                if (!printed.empty()) secrets.push_back(printed);
                value = "***";
            } else {
                mask(value, secrets);
            }
        }
    } else if (v.is_array()) {
        for (auto& e : v) mask(e, secrets);
    }
}

void replaceAll(std::string& text, const std::string& what, const std::string& with) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

// `text` for the log with every secret replaced, cut like forLog.
std::string masked(std::string text, const std::vector<std::string>& secrets) {
    for (const std::string& s : secrets) replaceAll(text, s, "***");
    std::string out = forLog(text);
    // Where the text was cut, a secret's first bytes may end the visible part: drop them.
    std::size_t visible = std::min<std::size_t>(text.size(), 512);
    if (text.size() > visible) {
        std::string head = out.substr(0, visible), tail = out.substr(visible);
        for (const std::string& s : secrets)
            for (std::size_t k = std::min(s.size() - 1, head.size()); k >= 1; --k)
                if (head.compare(head.size() - k, k, s, 0, k) == 0) {
                    head.resize(head.size() - k);
                    break;
                }
        out = head + tail;
    }
    return out;
}
} // namespace

std::string maskedReply(const std::string& body) {
    auto doc = engine::Json::parse(body);
    if (!doc) return "<" + std::to_string(body.size()) + " bytes, not JSON>";
    std::vector<std::string> secrets;
    mask(*doc, secrets);
    // A secret's text may also stand elsewhere in the document (as another value or a key).
    return masked(engine::Json::dump(*doc), secrets);
}

std::string maskedPart(const nlohmann::json& reply, std::string_view text) {
    nlohmann::json copy = reply;
    std::vector<std::string> secrets;
    mask(copy, secrets);
    return masked(std::string(text), secrets);
}

} // namespace gd::RemoteText
