// The display-name rule and safe one-line text.
#include "framework/online/DisplayName.h"

#include <cstdint>

namespace gd::DisplayName {

namespace {

// Decodes one UTF-8 character at `at`; returns its length (0 for an invalid sequence).
std::size_t decode(std::string_view s, std::size_t at, char32_t& cp) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b = byte(at);
    // The lead byte's top bits give the length: 110 (6) means two bytes, 1110 (14) three, 11110
    // (30) four. A continuation byte, 10xxxxxx, matches none and gives 0.
    std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    // The length test also keeps the loop below from reading past the end of a character that was
    // cut short.
    if (n == 0 || at + n > s.size()) return 0;
    // Keeps the payload bits of the lead byte; each further byte adds six. For C3 A9 that is 0x03,
    // then 0x03 << 6 | 0x29 = 0xE9.
    cp = n == 1 ? b : n == 2 ? (b & 0x1f) : n == 3 ? (b & 0x0f) : (b & 0x07);
    for (std::size_t i = 1; i < n; ++i) {
        if ((byte(at + i) >> 6) != 2) return 0;
        cp = (cp << 6) | (byte(at + i) & 0x3f);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    // kMin is indexed by length. C0 80 decodes to 0, below the 0x80 a two-byte form must reach, so
    // it is refused.
    if (cp < kMin[n] || (cp >= 0xd800 && cp <= 0xdfff) || cp > 0x10ffff) return 0;
    return n;
}

// The inverse of decode: 0xE9 becomes C3 A9. It does no range check, because forDisplay passes it
// only what decode accepted.
void encode(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xc0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xe0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    }
}

// The gaps in the Latin-1 ranges leave out U+00D7 and U+00F7, the multiplication and division
// signs.
bool allowedInName(char32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '_' ||
           c == '-' || c == '.' || (c >= 0xc0 && c <= 0xd6) || (c >= 0xd8 && c <= 0xf6) || (c >= 0xf8 && c <= 0xff);
}

// Characters that draw nothing or change what the text around them looks like: C0 and C1
// controls, DEL, the zero-width and direction marks and overrides, the line and paragraph
// separators, the byte-order mark and the interlinear and replacement-object marks.
bool invisibleOrControl(char32_t c) {
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || (c >= 0x200b && c <= 0x200f) || (c >= 0x2028 && c <= 0x202e) ||
           (c >= 0x2060 && c <= 0x206f) || c == 0xfeff || (c >= 0xfff9 && c <= 0xfffc) || c == 0xad;
}

} // namespace

// Strips the ASCII space only. A tab at either end stays, and check() then refuses it.
std::string trimmed(std::string_view name) {
    std::size_t b = 0, e = name.size();
    while (b < e && name[b] == ' ') ++b;
    while (e > b && name[e - 1] == ' ') --e;
    return std::string(name.substr(b, e - b));
}

// Reports the first rule broken. Length is judged last and in characters, so sixteen two-byte
// letters (32 bytes) still pass.
std::string check(std::string_view raw) {
    const std::string name = trimmed(raw);
    std::size_t chars = 0;
    char32_t previous = 0;
    for (std::size_t at = 0; at < name.size();) {
        char32_t c = 0;
        const std::size_t n = decode(name, at, c);
        if (n == 0) return "name: not valid UTF-8 text";
        if (!allowedInName(c)) return "name: letters, digits, spaces, '_', '-' and '.' only";
        if (c == ' ' && previous == ' ') return "name: no two spaces in a row";
        previous = c;
        at += n;
        ++chars;
    }
    if (chars < kMinChars) return "name: at least 2 characters";
    if (chars > kMaxChars) return "name: at most 16 characters";
    return "";
}

// Filters and counts in one pass. With maxChars 4, "abcdef" is gathered as "abcd", the "e" marks
// it as cut, and the result is "abc…".
std::string forDisplay(std::string_view text, std::size_t maxChars) {
    std::string out;
    std::size_t chars = 0;
    bool cut = false;
    for (std::size_t at = 0; at < text.size();) {
        char32_t c = 0;
        std::size_t n = decode(text, at, c);
        if (n == 0) {
            ++at; // a byte that starts no character is dropped
            continue;
        }
        at += n;
        if (invisibleOrControl(c)) continue;
        // Drops leading spaces and repeats. Comparing the last byte is enough, since no byte of a
        // multi-byte character equals a space.
        if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
        // Tested only when one more character would be kept, so invisible characters after a text
        // of exactly maxChars do not cut it.
        if (chars == maxChars) {
            cut = true;
            break;
        }
        encode(c, out);
        ++chars;
    }
    // The ellipsis takes the place of the last kept character, so the count stays at maxChars.
    // With maxChars 0 there is no room for it and the result is empty.
    if (cut && maxChars > 0) {
        out = withoutLastChar(out);
        out += "\xe2\x80\xa6"; // …
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::size_t charCount(std::string_view text) {
    std::size_t n = 0;
    for (unsigned char c : text)
        if ((c >> 6) != 2) ++n;
    return n;
}

// Steps back over the continuation bytes, then over the lead byte. Empty text stays empty.
std::string withoutLastChar(std::string_view text) {
    std::size_t end = text.size();
    while (end > 0 && (static_cast<unsigned char>(text[end - 1]) >> 6) == 2) --end;
    if (end > 0) --end;
    return std::string(text.substr(0, end));
}

} // namespace gd::DisplayName
