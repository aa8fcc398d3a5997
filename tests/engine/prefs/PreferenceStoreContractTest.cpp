// The preference store contract, run on the in-memory store and on the SQLite file store; the
// file store is checked again after closing and reopening its file.
#include "engine/prefs/PreferenceStore.h"
#include "engine/prefs/SqlitePreferenceStore.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <variant>
#include <vector>

namespace {

using engine::PreferenceStore;
using Value = std::variant<std::int32_t, float, std::string>;

// The active alternative of the variant is the entry's type: put() picks the setter by it, and
// expectHolds() decides by it which getter must return the value.
struct Entry {
    std::string key;
    Value value;
};

// The writing loop and both rounds of checks walk this one list. Keys must stay distinct, because
// all entries are written into one store before the first is checked, and a repeated key would
// overwrite an earlier entry.
const std::vector<Entry>& typedEntries() {
    using F = std::numeric_limits<float>;
    using I = std::numeric_limits<std::int32_t>;
    // The type of each literal chooses the variant's alternative, so 0 is stored as an int and 0.f
    // as a float. The text with a nul passes its length, 3, because a std::string built from the
    // bare literal would stop at the nul and hold just "a".
    static const std::vector<Entry> entries = {
        {"int zero", 0},
        {"int negative", -42},
        {"int min", I::min()},
        {"int max", I::max()},
        {"float zero", 0.f},
        {"float negative zero", -0.f},
        {"float tenth", 0.1f},
        {"float max", F::max()},
        {"float lowest", F::lowest()},
        {"float denormal", F::denorm_min()},
        {"float infinity", F::infinity()},
        {"float minus infinity", -F::infinity()},
        {"float nan", F::quiet_NaN()},
        {"string empty", std::string()},
        {"string ascii", std::string("hello")},
        {"string digits", std::string("5")},
        {"string unicode", std::string("ünïcödé 鳥の卵 🥚")},
        {"string with nul", std::string("a\0b", 3)},
        {"string sql", std::string("'); DELETE FROM prefs;--")},
        {"string long", std::string(100000, 'x')},
    };
    return entries;
}

void put(PreferenceStore& store, const Entry& e) {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            // The branch has to be chosen at compile time: the lambda is instantiated once per
            // alternative, and with a plain if the std::string version would also have to compile
            // setInt(key, string).
            if constexpr (std::is_same_v<T, std::int32_t>)
                store.setInt(e.key, v);
            else if constexpr (std::is_same_v<T, float>)
                store.setFloat(e.key, v);
            else
                store.setString(e.key, v);
        },
        e.value);
}

// Floats compare by bits, so -0 and 0 differ; any NaN matches NaN.
bool sameFloat(float a, float b) {
    // With == alone, 0.f and -0.f would pass as equal, though their bits are 0x00000000 and
    // 0x80000000. NaN needs the second half because it has many bit patterns and never equals
    // itself.
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b) || (std::isnan(a) && std::isnan(b));
}

// The store holds E's value under E's type, and the other two types read as their defaults.
void expectHolds(const PreferenceStore& store, const Entry& e) {
    SCOPED_TRACE("key \"" + e.key.substr(0, 40) + "\"");
    // The defaults must differ from every value the tests pass in here. Otherwise a read that
    // failed and returned its default would look like a correct one.
    constexpr std::int32_t intDefault = 7;
    constexpr float floatDefault = 2.5f;
    const std::string stringDefault = "default";
    EXPECT_TRUE(store.hasKey(e.key));
    if (auto* v = std::get_if<std::int32_t>(&e.value)) {
        EXPECT_EQ(store.getInt(e.key, intDefault), *v);
    } else {
        // No conversion between types is accepted: for the string "5", getInt must return 7, not
        // 5.
        EXPECT_EQ(store.getInt(e.key, intDefault), intDefault);
    }
    if (auto* v = std::get_if<float>(&e.value)) {
        const float got = store.getFloat(e.key, floatDefault);
        EXPECT_TRUE(sameFloat(got, *v)) << "got " << got << ", expected " << *v;
    } else {
        // Plain equality is enough here, since 2.5 is exact in binary and is neither zero nor NaN.
        EXPECT_EQ(store.getFloat(e.key, floatDefault), floatDefault);
    }
    if (auto* v = std::get_if<std::string>(&e.value)) {
        EXPECT_EQ(store.getString(e.key, stringDefault), *v);
    } else {
        EXPECT_EQ(store.getString(e.key, stringDefault), stringDefault);
    }
}

struct StoreKind {
    const char* name;
    bool file;
};

// GoogleTest finds this overload through the argument's namespace and prints the name in place of
// the struct's raw bytes.
void PrintTo(const StoreKind& kind, std::ostream* out) { *out << kind.name; }

class StoreContract : public ::testing::TestWithParam<StoreKind> {
protected:
    // A failed ASSERT inside open() leaves only open(), but GoogleTest sees the fatal failure
    // after SetUp and skips the test body, so no test runs on the wrong kind of store.
    void SetUp() override { open(); }

    // The file path is the same on every call, so a second call finds what the first store wrote.
    // A second call for the memory kind would start from nothing.
    void open() {
        if (GetParam().file) {
            store_ = engine::SqlitePreferenceStore::open(folder_.file("prefs.db"));
            // The file store's open() can hand back a store that lives in memory when the path is
            // unusable. Without this cast the SqliteFile runs could pass without touching a file.
            ASSERT_NE(dynamic_cast<engine::SqlitePreferenceStore*>(store_.get()), nullptr);
        } else {
            store_ = std::make_unique<engine::MemoryPreferenceStore>();
        }
    }

    // Runs CHECK on the store; for the file store, closes and reopens the file and runs it
    // again, so what was read back from disk is checked too.
    void checkNowAndAfterReopen(const std::function<void(PreferenceStore&)>& check) {
        // For the file store the check runs twice, so it should only read. It must use the store
        // it is given, because store_ points to a different object the second time.
        check(*store_);
        if (!GetParam().file) return;
        // The old store has to be closed first. Assigning in open() alone would open the file
        // again while the old store still held it, and the data would not have gone through a full
        // close.
        store_.reset();
        open();
        SCOPED_TRACE("after reopening the file");
        check(*store_);
    }

    // Members are destroyed in reverse order, so the store lets go of its file before the folder
    // object is destroyed. Keep folder_ declared first.
    gdtest::TempFolder folder_;
    std::unique_ptr<PreferenceStore> store_;
};

TEST_P(StoreContract, HoldsEachTypeAndReadsOtherTypesAsTheDefault) {
    // Everything is written before anything is checked, so an entry that disturbs another one
    // shows up.
    for (const Entry& e : typedEntries()) put(*store_, e);
    checkNowAndAfterReopen([](PreferenceStore& store) {
        for (const Entry& e : typedEntries()) expectHolds(store, e);
    });
}

TEST_P(StoreContract, WritingAnotherTypeReplacesValueAndType) {
    // The steps go int, string, float and back to int with a new number. After each one
    // expectHolds() wants defaults from the other two types, so a value left behind under its
    // former type fails. For the file store, each step after the first overwrites a row that was
    // loaded from disk.
    const std::vector<Value> steps = {std::int32_t{1}, std::string("one"), 1.5f, std::int32_t{2}};
    for (const Value& v : steps) {
        const Entry e{"SuperFlick", v};
        put(*store_, e);
        checkNowAndAfterReopen([&](PreferenceStore& store) { expectHolds(store, e); });
    }
}

TEST_P(StoreContract, KeysAreMatchedByExactBytes) {
    // Each key gets its own number, so any two keys that collide, or a key that reaches the
    // database as SQL, shows up as a wrong number or a missing key.
    const std::vector<std::string> keys = {
        "a'); DROP TABLE prefs;--",
        "\" OR 1=1 --",
        "key'",
        "%",
        "_",
        "*",
        "",
        "ключ",
        "鳥の卵",
        "🥚",
        std::string("a\0b", 3),
        "a",
        "Key",
        "key",
        " key",
        "key ",
        "line\nbreak",
        std::string(5000, 'k'),
    };
    // The number is the key's index plus 100, so a wrong result tells which key was hit: 110
    // belongs to "a\0b", at index 10.
    for (std::size_t i = 0; i < keys.size(); ++i) store_->setInt(keys[i], static_cast<std::int32_t>(i) + 100);
    // Deleting "a" must leave "a\0b" alone. A comparison that stops at the nul byte would treat
    // the two as one key.
    store_->deleteKey("a");

    checkNowAndAfterReopen([&](PreferenceStore& store) {
        for (std::size_t i = 0; i < keys.size(); ++i) {
            SCOPED_TRACE("key #" + std::to_string(i));
            if (keys[i] == "a") {
                EXPECT_FALSE(store.hasKey(keys[i]));
            } else {
                // The default -1 lies outside the numbers handed out, so a lost key cannot pass as
                // a found one.
                EXPECT_EQ(store.getInt(keys[i], -1), static_cast<std::int32_t>(i) + 100);
            }
        }
    });
}

TEST_P(StoreContract, EmptyViewsAreAnEmptyKeyAndAnEmptyText) {
    // A default string_view has a null data pointer as well as length 0. SQLite binds a null text
    // pointer as NULL rather than as empty text, so the file store has to tell the two apart.
    store_->setString(std::string_view{}, std::string_view{});
    checkNowAndAfterReopen([](PreferenceStore& store) {
        EXPECT_TRUE(store.hasKey(""));
        // The default is not empty, which separates a stored empty text from a missing entry.
        EXPECT_EQ(store.getString("", "default"), "");
    });
}

TEST_P(StoreContract, DeletingRemovesOnlyWhatWasAsked) {
    EXPECT_FALSE(store_->hasKey("DB_BestScore"));
    EXPECT_EQ(store_->getInt("DB_BestScore", 3), 3);
    store_->deleteKey("never written"); // absent: nothing happens

    store_->setInt("DB_BestScore", 900);
    store_->setFloat("BGVolume", 0.5f);
    store_->setString("name", "gob");
    store_->deleteKey("BGVolume");
    checkNowAndAfterReopen([](PreferenceStore& store) {
        EXPECT_EQ(store.getInt("DB_BestScore"), 900);
        EXPECT_FALSE(store.hasKey("BGVolume"));
        // The default differs from the deleted 0.5, so an old value that is still readable would
        // be noticed.
        EXPECT_EQ(store.getFloat("BGVolume", -1.f), -1.f);
        EXPECT_EQ(store.getString("name"), "gob");
    });

    // For the file store this clears a store that was loaded from disk, and the reopening below
    // shows that the clearing reached the file too.
    store_->deleteAll();
    checkNowAndAfterReopen([](PreferenceStore& store) {
        EXPECT_FALSE(store.hasKey("DB_BestScore"));
        EXPECT_FALSE(store.hasKey("name"));
    });

    store_->setInt("firstOpen", 1); // still writable after clearing
    checkNowAndAfterReopen([](PreferenceStore& store) { EXPECT_EQ(store.getInt("firstOpen"), 1); });
}

// The last argument turns the kind's name into the test's suffix, as in
// Stores/StoreContract.EmptyViewsAreAnEmptyKeyAndAnEmptyText/Memory. Suffixes must be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Stores, StoreContract,
                         ::testing::Values(StoreKind{"Memory", false}, StoreKind{"SqliteFile", true}),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
