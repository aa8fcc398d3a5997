// The string tables, the language shown and the lookup of a text.
#include "framework/strings/Strings.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

#include "engine/core/Assets.h"
#include "engine/core/Context.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/host/Device.h"
#include "engine/prefs/Preferences.h"

namespace gd {

namespace {

// Picks the language to show, loads its JSON table and answers text lookups. The state is one
// Shown per engine context, and the language is resolved on first use from the saved choice, the
// settings, the device and finally English. A lookup tries the shown table, then English, then
// falls back to the key itself. choose saves a new choice, resolves again and raises changed when
// the language differs, so listeners can fetch their texts anew.
constexpr const char* kChoiceKey = "Language";
constexpr const char* kEnglish = "en";

// The name becomes part of a file path, so dots and slashes are refused: "pt-BR" passes, "../x"
// does not.
bool goodName(const std::string& name) {
    return !name.empty() && name.size() <= 32 && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '-' || c == '_';
    });
}

std::string lower(std::string_view s) {
    std::string out(s);
    // std::tolower is undefined for negative values, which a plain char above 127 can have, hence
    // the cast to unsigned char.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::filesystem::path stringsFolder() { return engine::Assets::contentRoot() / "strings"; }

std::vector<std::string> readLanguages() {
    std::string error;
    std::vector<std::string> codes;
    if (auto doc = engine::Json::readFile(stringsFolder() / "languages.json", error, 1u << 16)) {
        // A document that is not an object gives end() as well, so the next check covers both that
        // and a missing list.
        const auto it = doc->is_object() ? doc->find("languages") : doc->end();
        if (it == doc->end() || !it->is_array()) {
            error = "languages.json: expected {\"languages\": [codes]}";
        } else {
            for (const auto& code : *it) {
                // A bad entry is skipped and the good ones are kept; with several bad entries the
                // warning names the last.
                if (code.is_string() && goodName(code.get<std::string>()))
                    codes.push_back(code.get<std::string>());
                else
                    error = "languages.json: " + engine::Json::brief(code) + " is not a language code";
            }
        }
    }
    if (!error.empty()) engine::Log::warning("Strings: " + error);
    // Guarantees that the list is never empty: ["de", "fr"] becomes ["en", "de", "fr"].
    if (std::find(codes.begin(), codes.end(), kEnglish) == codes.end()) codes.insert(codes.begin(), kEnglish);
    return codes;
}

std::optional<StringTable> tableOf(const std::string& code) {
    std::string error;
    auto table = StringTable::load(code, error);
    if (!table) engine::Log::warning("Strings: " + error);
    return table;
}

// What one engine shows: the languages there are, the language shown, its table and English.
struct Shown {
    std::optional<std::vector<std::string>> languages;
    bool resolved = false;
    std::string language = kEnglish;
    std::optional<StringTable> table, english;
    std::set<std::string, std::less<>> missing; // keys logged once, shown as themselves
    engine::Signal<> changed;
};

Shown& shown() { return engine::Context::current().get<Shown>(); }

// The first source that matches a listed language wins. With no saved choice, no setting and a
// device reporting "de_AT", a list of en and de gives "de".
void resolve(Shown& s) {
    s.resolved = true;
    std::string code = Strings::match(engine::Preferences::getString(kChoiceKey, ""));
    if (code.empty()) code = Strings::match(engine::Settings::getString("language", ""));
    if (code.empty()) code = Strings::match(engine::Device::language());
    if (code.empty()) code = kEnglish;
    // English stays loaded beside another language to fill in keys that language lacks.
    if (!s.english) s.english = tableOf(kEnglish);
    s.table = code == kEnglish ? std::nullopt : tableOf(code);
    // A listed language whose table fails to load is shown as English, while the saved choice
    // stays as it was.
    s.language = code == kEnglish || s.table ? code : kEnglish;
}

Shown& current() {
    Shown& s = shown();
    if (!s.resolved) resolve(s);
    return s;
}

} // namespace

std::optional<StringTable> StringTable::load(const std::string& code, std::string& error) {
    if (!goodName(code)) {
        error = "bad language code '" + code + "'";
        return std::nullopt;
    }
    auto doc = engine::Json::readFile(stringsFolder() / (code + ".json"), error, 1u << 20);
    if (!doc) return std::nullopt;
    if (!doc->is_object()) {
        error = code + ".json: expected an object of key -> text";
        return std::nullopt;
    }
    StringTable table;
    for (const auto& [key, value] : doc->items()) {
        // One value that is not a string rejects the whole table, not just its key.
        if (!value.is_string()) {
            error = code + ".json: the text of '" + key + "' is not a text";
            return std::nullopt;
        }
        table.texts.emplace(key, value.get<std::string>());
    }
    return table;
}

namespace Strings {

std::vector<std::string> languages() {
    Shown& s = shown();
    // Read once per engine context; later changes to languages.json are not noticed.
    if (!s.languages) s.languages = readLanguages();
    return *s.languages;
}

const std::string& language() { return current().language; }

// Empty when nothing is saved, and also when the saved code no longer matches a listed language.
std::string chosen() { return match(engine::Preferences::getString(kChoiceKey, "")); }

void choose(const std::string& code) {
    // An unknown or empty code is saved as "", which hands the decision back to the settings and
    // the device.
    const std::string matched = match(code);
    engine::Preferences::setString(kChoiceKey, matched);
    Shown& s = shown();
    // Empty if no language was resolved yet, so a first choose raises changed whatever language
    // results.
    const std::string before = s.resolved ? s.language : std::string();
    resolve(s);
    engine::Log::debug("Strings: " + (matched.empty() ? std::string("following the system, ") : std::string()) +
                       "texts in '" + s.language + "'");
    if (s.language != before) s.changed.emit();
}

std::string match(std::string_view locale) {
    // "de_DE.UTF-8@euro" -> "de-de"
    std::string name = lower(locale.substr(0, locale.find_first_of(".@")));
    std::replace(name.begin(), name.end(), '_', '-');
    if (name.empty() || name == "c" || name == "posix") return "";
    const std::vector<std::string> codes = languages();
    for (const std::string& code : codes)
        if (lower(code) == name) return code;
    // No exact match, so compare the part before the first hyphen: "pt_BR" finds a listed "pt" or
    // "pt-PT", whichever comes first.
    const std::string primary = name.substr(0, name.find('-'));
    for (const std::string& code : codes) {
        const std::string c = lower(code);
        if (c.substr(0, c.find('-')) == primary) return code;
    }
    return "";
}

// The reference points into a table or the set of missing keys. Copy the text to keep it across
// choose, which replaces the table.
const std::string& text(std::string_view key) {
    Shown& s = current();
    for (const std::optional<StringTable>* table : {&s.table, &s.english}) {
        if (!*table) continue;
        if (auto it = (*table)->texts.find(std::string(key)); it != (*table)->texts.end()) return it->second;
    }
    auto [it, fresh] = s.missing.emplace(key);
    if (fresh) engine::Log::warning("Strings: no text for '" + std::string(key) + "' in any table");
    return *it;
}

std::string format(std::string_view key, const std::vector<std::pair<std::string, std::string>>& values) {
    std::string out = text(key);
    for (const auto& [name, value] : values) {
        const std::string mark = "{" + name + "}";
        // The search resumes after the inserted value, so a value containing its own mark cannot
        // loop for ever. Marks of later names inside it are still replaced. "{n} of {max}" with n
        // = 3 and max = 10 gives "3 of 10".
        for (std::size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + value.size()))
            out.replace(at, mark.size(), value);
    }
    return out;
}

// Uses shown, not current, so subscribing does not resolve the language or load tables.
engine::Signal<>& changed() { return shown().changed; }

} // namespace Strings

} // namespace gd
