// Strings: every text the player reads, in the player's language. The texts live in string
// tables in content/strings/, one JSON object of key -> text per language (en.json, de.json, ...),
// and content/strings/languages.json lists the languages in the order the settings card offers
// them, English first: English is the reference every other table has every key of. A text may
// hold placeholders in braces ("Your reward in {seconds} s") that format() fills in.
//
// The language shown is the player's choice (the preference "Language", set from the settings
// card), else the setting "language" (for tests and screenshots), else the system's language
// (engine::Device::language()) matched to a table: "de_DE.UTF-8" and "de-AT" show German, "pt"
// and "pt-PT" Brazilian Portuguese; anything else English. A key missing from the language's table
// falls back to English, and a key English lacks shows as the key itself (logged once), so a
// missing text is visible but never a crash. Each engine reads the tables and the choice on first
// use, and again after choose(). Main thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Signal.h"

namespace gd {

// One language's table: content/strings/CODE.json, an object of key -> text.
struct StringTable {
    std::unordered_map<std::string, std::string> texts;

    // Reads the table of `code`; nothing, with `error` naming the file and what is wrong, for a
    // missing or bad file or a value that is not a text.
    static std::optional<StringTable> load(const std::string& code, std::string& error);
};

namespace Strings {

// The languages there are tables for, from content/strings/languages.json ({"languages": [codes]});
// English at least, also when the list is missing or bad (logged).
std::vector<std::string> languages();
// The language texts are shown in now.
const std::string& language();
// The player's choice: a code of languages(), or "" to follow the system.
std::string chosen();
void choose(const std::string& code);
// The language of languages() a locale name stands for ("de_DE.UTF-8" -> "de", "pt" -> "pt-BR"),
// or "" when there is none.
std::string match(std::string_view locale);

// The text of `key` in the language shown.
const std::string& text(std::string_view key);
// The text with each "{name}" replaced by its value.
std::string format(std::string_view key, const std::vector<std::pair<std::string, std::string>>& values);

// Emitted after the language shown has changed.
engine::Signal<>& changed();

} // namespace Strings

} // namespace gd
