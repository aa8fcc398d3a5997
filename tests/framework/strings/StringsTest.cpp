// The string tables and the choice of language.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/host/Device.h"
#include "engine/prefs/Preferences.h"
#include "engine/ui/Text.h"
#include "framework/strings/LocalizedText.h"
#include "framework/strings/Strings.h"
#include "game/GameTypes.h"
#include "tests/support/AssetRoots.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestContext.h"

namespace {

namespace fs = std::filesystem;
using gd::Strings::match;

// Binary mode keeps the bytes as stored, so the patterns see the file unchanged. A file that does
// not open yields an empty string rather than an error.
std::string readText(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// The {name} placeholders of a text.
std::set<std::string> placeholders(const std::string& text) {
    // A set, so order and repetition do not count: "{n} of {s}" and "{s}: {n}, {s}" both give n
    // and s. A translation may therefore reorder its words freely.
    std::set<std::string> out;
    // Capture 1 is the name without its braces. Lower-case letters and underscores alone are
    // recognised, so a mark such as "{x1}" takes no part in the comparison.
    static const std::regex mark(R"(\{([a-z_]+)\})");
    for (std::sregex_iterator it(text.begin(), text.end(), mark), end; it != end; ++it) out.insert((*it)[1]);
    return out;
}

// Every key a layout (LocalizedText's _key) or the code (Strings::text / Strings::format with a
// literal key) names, with where it was found.
std::map<std::string, std::string> keysInUse() {
    std::map<std::string, std::string> keys;
    const fs::path root = GD_SOURCE_DIR;
    static const std::regex layoutKey(R"re("_key"\s*:\s*"([^"]+)")re");
    // A whole literal key: one a text is built from ("achievement." + id) is checked where the
    // list it comes from is.
    static const std::regex codeKey(R"re(Strings::(?:text|format)\("([^"]+)"\s*[,)])re");
    // The tests folder is left out on purpose of the check: keys such as "no.such.key" below are
    // meant to be missing. A folder absent from the source tree makes the iterator throw, which
    // fails the test.
    for (const char* folder : {"content/templates", "content/scenes", "app", "game", "framework", "engine"}) {
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const std::string ext = entry.path().extension().string();
            const std::regex* pattern = ext == ".json"                   ? &layoutKey
                                        : (ext == ".cpp" || ext == ".h") ? &codeKey
                                                                         : nullptr;
            if (!pattern) continue;
            const std::string text = readText(entry.path());
            // The iterator points into the text, so the text has to be a named local that outlives
            // the loop. With emplace, a key met again keeps the first file it was found in.
            for (std::sregex_iterator it(text.begin(), text.end(), *pattern), end; it != end; ++it)
                keys.emplace((*it)[1], fs::relative(entry.path(), root).string());
        }
    }
    return keys;
}

// English is the reference. Each table is compared with it in both directions, then the keys found
// in layouts and code are looked up in it; together that shows each used key exists in each
// language.
TEST(StringTables, EveryLanguageHasEveryKeyWithTheSamePlaceholdersAndEveryKeyInUseIsThere) {
    gdtest::TestContext ctx{{.content = true}};
    const std::vector<std::string> languages = gd::Strings::languages();
    // Comparing vectors checks the order as well as the members, so adding or moving a language
    // means changing this line.
    EXPECT_EQ((std::vector<std::string>{"en", "de", "fr", "es", "pt-BR"}), languages);
    std::string error;
    const auto english = gd::StringTable::load("en", error);
    ASSERT_TRUE(english) << error;
    for (const std::string& code : languages) {
        const auto table = gd::StringTable::load(code, error);
        ASSERT_TRUE(table) << error;
        // The list includes "en", so English is also compared with itself. That pass can still
        // fail, on an empty English text.
        for (const auto& [key, text] : english->texts) {
            const auto it = table->texts.find(key);
            if (it == table->texts.end()) {
                // Recorded without ending the test, so one run lists all the gaps; the continue
                // keeps the end iterator from being dereferenced below.
                ADD_FAILURE() << code << " lacks " << key;
                continue;
            }
            EXPECT_FALSE(it->second.empty()) << code << " " << key;
            EXPECT_EQ(placeholders(text), placeholders(it->second)) << code << " " << key;
        }
        for (const auto& [key, text] : table->texts)
            EXPECT_TRUE(english->texts.count(key)) << code << " has " << key << ", which English lacks";
    }
    const auto inUse = keysInUse();
    // Guards against passing on nothing: if a pattern stopped matching, the loop below would have
    // no keys to check. The count is of distinct keys.
    EXPECT_GT(inUse.size(), 30u) << "the layouts and the code are read";
    for (const auto& [key, where] : inUse) EXPECT_TRUE(english->texts.count(key)) << where << " names " << key;
}

// The cases vary separator, letter case, region, encoding and modifier. A region without its own
// table still finds the language, as "pt_PT" gives "pt-BR", and a name with no counterpart gives
// an empty string.
TEST(StringTables, ALocaleNameFindsItsLanguage) {
    gdtest::TestContext ctx{{.content = true}};
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"de_DE.UTF-8", "de"}, {"de-AT", "de"},
        {"DE", "de"},          {"fr_CA.utf8@euro", "fr"},
        {"es-419", "es"},      {"es_ES", "es"},
        {"pt-BR", "pt-BR"},    {"pt_PT", "pt-BR"},
        {"pt", "pt-BR"},       {"en_GB.UTF-8", "en"},
        {"ja_JP", ""},         {"C", ""},
        {"POSIX", ""},         {"", ""},
    };
    for (const auto& [locale, language] : cases) EXPECT_EQ(language, match(locale)) << locale;
}

// A content root with two small tables: English and German, German lacking one key. Made after
// the test's context, which puts the roots back when it goes.
struct SmallTables {
    // Declared before the roots, which are built from its path. Members are destroyed in reverse,
    // so the roots are put back before the folder goes.
    gdtest::TempFolder folder;
    gdtest::AssetRoots roots{folder.path()};
    SmallTables() {
        fs::create_directories(folder.path() / "strings");
        write("languages.json", R"({"languages": ["en", "de"]})");
        write("en.json", R"({"hello": "Hello", "reward": "In {s} s", "only.english": "Only English"})");
        write("de.json", R"({"hello": "Hallo", "reward": "In {s} s"})");
    }
    // Replaces a file of the same name, which lets a test swap in a bad table. The temporary
    // stream closes at the end of the statement, so the text is on disk before the next read.
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(folder.path() / "strings" / name) << text;
    }
};

TEST(Strings, ThePlayersChoiceTheSettingAndTheSystemPickTheLanguageInThatOrder) {
    // An empty or unknown entry passes the decision on. With choice "xx" and setting "de_CH", the
    // choice matches no table and the setting gives "de"; with setting "zz" neither matches, and
    // the result is "en".
    struct Case {
        std::string choice, setting, expected;
    };
    // The system's locale in the test is the plain C locale (the test environment sets it), so
    // with neither choice nor setting the texts are English.
    for (const Case& c : std::vector<Case>{{"", "", "en"},
                                           {"", "de", "de"},
                                           {"de", "", "de"},
                                           {"en", "de", "en"},
                                           {"xx", "de_CH", "de"},
                                           {"", "zz", "en"}}) {
        // A new context and new tables for each case, so no language picked earlier carries over.
        gdtest::TestContext ctx{{.settings = {{"language", c.setting}}}};
        SmallTables tables;
        // Written straight to the store, as if kept from an earlier run, and before the language
        // is first asked for.
        engine::Preferences::setString("Language", c.choice);
        EXPECT_EQ(c.expected, gd::Strings::language()) << "choice '" << c.choice << "', setting '" << c.setting << "'";
    }
}

TEST(Strings, AMissingTextFallsBackToEnglishThenToItsKeyAndPlaceholdersAreFilled) {
    gdtest::TestContext ctx;
    SmallTables tables;
    gd::Strings::choose("de");
    EXPECT_EQ("de", gd::Strings::language());
    EXPECT_EQ("Hallo", gd::Strings::text("hello"));
    // This key is in en.json alone, so German has to borrow it.
    EXPECT_EQ("Only English", gd::Strings::text("only.english"));
    EXPECT_EQ("no.such.key", gd::Strings::text("no.such.key"));
    EXPECT_EQ("In 3 s", gd::Strings::format("reward", {{"s", "3"}}));
    EXPECT_EQ("de", engine::Preferences::getString("Language")) << "the choice is kept";
    // The second request for this key, after the one above; the count of one below depends on both
    // having been made.
    gd::Strings::text("no.such.key");
    const auto texts = ctx.log().texts();
    EXPECT_EQ(1, std::count_if(texts.begin(), texts.end(),
                               [](const std::string& l) { return l.find("no.such.key") != std::string::npos; }))
        << "a missing key is logged once";
}

TEST(Strings, ALanguageWithoutATableOrABadTableShowsEnglish) {
    gdtest::TestContext ctx{{.settings = {{"language", "de"}}}};
    SmallTables tables;
    // A number where a text belongs spoils the whole table, so even the language reported is
    // English, not just this key's text. The file is replaced before the first lookup.
    tables.write("de.json", R"({"hello": 5})");
    EXPECT_EQ("en", gd::Strings::language());
    EXPECT_EQ("Hello", gd::Strings::text("hello"));
    EXPECT_TRUE(ctx.log().containsPart("de.json"));
}

TEST(Strings, ALocalizedTextFollowsAChangeOfLanguage) {
    gdtest::TestContext ctx{{.registerTypes = gd::registerAllTypes}};
    SmallTables tables;
    engine::GameObject* label = ctx.engine().createGameObject("Label");
    auto* text = label->addComponent<engine::Text>();
    auto* localized = label->addComponent<gd::LocalizedText>();
    localized->_key = "hello";
    // The key is set after the component was added and no frame is stepped here, so the label is
    // filled by hand. The later changes arrive through choose alone.
    localized->Refresh();
    EXPECT_EQ("Hello", text->text);
    gd::Strings::choose("de");
    EXPECT_EQ("Hallo", text->text);
    // An empty choice withdraws the player's pick; with no setting either, the plain C locale
    // leads to English.
    gd::Strings::choose("");
    EXPECT_EQ("Hello", text->text) << "back to the system's language";
}

// The locale variables, set for one case and put back after it.
class LocaleVariables {
public:
    LocaleVariables() {
        for (const char* n : kNames)
            if (const char* v = std::getenv(n)) saved_.emplace_back(n, v);
    }
    // Clears all the names first, so a variable that was unset before the test, and hence was
    // never saved, ends up unset again.
    ~LocaleVariables() {
        for (const char* n : kNames) unsetenv(n);
        for (const auto& [n, v] : saved_) setenv(n.c_str(), v.c_str(), 1);
    }
    // Clearing first keeps one case's values out of the next. Names passed in must be among
    // kNames, or the destructor will not restore them.
    void set(const std::map<std::string, std::string>& values) const {
        for (const char* n : kNames) unsetenv(n);
        for (const auto& [n, v] : values) setenv(n.c_str(), v.c_str(), 1);
    }

private:
    static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"};
    std::vector<std::pair<std::string, std::string>> saved_;
};

// LC_ALL beats LC_MESSAGES, which beats LANG. LANGUAGE then overrides a real locale with its first
// entry, "pt_BR:en" giving "pt_BR", but counts for nothing under a C locale: "C.UTF-8" with "de"
// gives an empty string.
TEST(DeviceLanguage, TheLocaleVariablesInGettextsOrder) {
    LocaleVariables vars;
    const std::vector<std::pair<std::map<std::string, std::string>, std::string>> cases = {
        {{}, ""},
        {{{"LANG", "de_DE.UTF-8"}}, "de_DE.UTF-8"},
        {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR"}}, "fr_FR"},
        {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR"}, {"LC_ALL", "es_ES"}}, "es_ES"},
        {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "pt_BR:en"}}, "pt_BR"},
        {{{"LANG", "C.UTF-8"}, {"LANGUAGE", "de"}}, ""},
        {{{"LC_ALL", "POSIX"}}, ""},
    };
    for (const auto& [values, expected] : cases) {
        vars.set(values);
        std::string shown;
        for (const auto& [n, v] : values) shown += n + "=" + v + " ";
        EXPECT_EQ(expected, engine::Device::language()) << shown;
    }
}

} // namespace
