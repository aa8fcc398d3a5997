// The process-wide preference service (install, reset, the forwarding calls) and the rules
// for where the user's data folder is.
#include "engine/prefs/Preferences.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

using engine::MemoryPreferenceStore;
namespace Preferences = engine::Preferences;

class PreferencesServiceTest : public ::testing::Test {
protected:
    // The installed store belongs to the whole process, so a test that left its own behind would
    // pass its values on to the next one.
    void TearDown() override { Preferences::reset(); }
};

TEST_F(PreferencesServiceTest, AStoreIsAlwaysThereAndResetEmptiesIt) {
    // The first reset makes the test independent of anything that used the service earlier in the
    // process.
    Preferences::reset();
    // The default 9 differs from the 10 written next, so the two reads cannot be confused.
    EXPECT_EQ(Preferences::getInt("DB_BestScore", 9), 9);
    Preferences::setInt("DB_BestScore", 10);
    EXPECT_EQ(Preferences::getInt("DB_BestScore"), 10);
    Preferences::reset();
    EXPECT_FALSE(Preferences::hasKey("DB_BestScore"));

    // Installing null must still leave a working store behind, which the write and read below
    // prove.
    Preferences::install(nullptr);
    Preferences::setString("name", "gob");
    EXPECT_EQ(Preferences::getString("name"), "gob");
}

TEST_F(PreferencesServiceTest, CallsGoToTheInstalledStore) {
    auto owned = std::make_unique<MemoryPreferenceStore>();
    // The plain pointer is taken before ownership moves to the service. It stays valid only while
    // that store is installed, so this test must not reset or install again before its last use of
    // it.
    MemoryPreferenceStore* installed = owned.get();
    // This value is written before the store is handed over, so reading it through the service
    // shows that installing keeps the contents.
    installed->setInt("firstOpen", 1);
    Preferences::install(std::move(owned));

    EXPECT_EQ(&Preferences::store(), installed);
    EXPECT_EQ(Preferences::getInt("firstOpen"), 1);
    Preferences::setInt("SuperFlick", 2);
    Preferences::setFloat("BGVolume", 0.75f);
    Preferences::setString("IdCallUpdate", "done");
    // Each value set through the service is read from the store directly, so a forwarding call
    // that went to a different store or setter would fail.
    EXPECT_EQ(installed->getInt("SuperFlick"), 2);
    EXPECT_EQ(installed->getFloat("BGVolume"), 0.75f);
    EXPECT_EQ(Preferences::getFloat("BGVolume"), 0.75f);
    EXPECT_EQ(installed->getString("IdCallUpdate"), "done");
    EXPECT_EQ(Preferences::getString("IdCallUpdate"), "done");

    Preferences::deleteKey("SuperFlick");
    EXPECT_FALSE(installed->hasKey("SuperFlick"));
    EXPECT_TRUE(Preferences::hasKey("firstOpen"));
    Preferences::deleteAll();
    EXPECT_EQ(installed->size(), 0u);
}

// Sets or clears the two variables the folder depends on, restoring them afterwards.
class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_[0] = read("XDG_DATA_HOME");
        saved_[1] = read("HOME");
    }
    void TearDown() override {
        restore("XDG_DATA_HOME", saved_[0]);
        restore("HOME", saved_[1]);
    }
    static std::optional<std::string> read(const char* name) {
        const char* value = std::getenv(name);
        // The text is copied at once because a later setenv may invalidate the pointer from
        // getenv. An unset variable becomes nullopt, which keeps it apart from one set to an empty
        // text.
        return value ? std::optional<std::string>(value) : std::nullopt;
    }
    // The test body also uses this to apply each case's value, since an unset variable is one of
    // the cases. Nullopt must remove the variable, as setting it to "" would be a different case.
    static void restore(const char* name, const std::optional<std::string>& value) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }

private:
    std::optional<std::string> saved_[2];
};

TEST_F(DataFolderTest, FollowsXdgDataHomeWhenAbsoluteElseHome) {
    struct Case {
        const char* name;
        std::optional<std::string> xdgDataHome;
        std::string folder;
    };
    // Only an absolute path counts, and a slash at its end must not be doubled: "/data/home/"
    // gives "/data/home/gobbledorf". The relative, empty and unset values all lead to the folder
    // under HOME.
    const Case cases[] = {
        {"absolute", "/data/home", "/data/home/gobbledorf"},
        {"absolute with slash", "/data/home/", "/data/home/gobbledorf"},
        {"relative is ignored", "data/home", "/users/gob/.local/share/gobbledorf"},
        {"empty is ignored", "", "/users/gob/.local/share/gobbledorf"},
        {"unset", std::nullopt, "/users/gob/.local/share/gobbledorf"},
    };
    // A fixed HOME makes the fallback paths in the table predictable on any machine.
    setenv("HOME", "/users/gob", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restore("XDG_DATA_HOME", c.xdgDataHome);
        EXPECT_EQ(engine::userDataFolder(), c.folder);
        EXPECT_EQ(engine::defaultPreferencesPath(), c.folder + "/prefs.db");
    }
}

TEST_F(DataFolderTest, WithoutHomeUsesTheAccountsHomeFolder) {
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    const std::string folder = engine::userDataFolder();
    // This has to stop the test, because front() on an empty string is undefined. The account's
    // real home differs between machines, so only the leading slash and the fixed ending are
    // checked.
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.front(), '/');
    EXPECT_TRUE(folder.ends_with("/.local/share/gobbledorf")) << folder;
}

} // namespace
