// Display names and the other text a board brings: the name rule the server also checks, and the
// forms of outside text that are safe to draw in one line of a card.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace gd::DisplayName {

constexpr std::size_t kMinChars = 2, kMaxChars = 16;

// `name` without spaces at either end.
std::string trimmed(std::string_view name);
// "" when the trimmed name may be a display name: 2 to 16 characters, each a letter A-Z a-z, a
// Latin-1 letter (U+00C0-U+00D6, U+00D8-U+00F6, U+00F8-U+00FF), a digit, a space, '_', '-' or
// '.', with no two spaces in a row. Otherwise why not, in a few words starting with "name: ".
std::string check(std::string_view name);

// Outside text for one line of a card: invalid UTF-8 and every control or direction-changing
// character become nothing (runs of spaces become one), then at most `maxChars` characters are
// kept, the last one "…" when it was cut. Never longer than 4 * maxChars bytes.
std::string forDisplay(std::string_view text, std::size_t maxChars = kMaxChars);

// The number of UTF-8 characters of valid UTF-8 text (bytes that start no character not counted).
std::size_t charCount(std::string_view text);
// `text` without its last UTF-8 character (what the backspace key takes away).
std::string withoutLastChar(std::string_view text);

} // namespace gd::DisplayName
