// The process-wide preference service (install, reset, the forwarding calls) and the rules
// for where the user's data folder is.
#include "engine/prefs/Preferences.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <optional>
#include <string>

#include "tests/support/Environment.h"

namespace {

using engine::MemoryPreferenceStore;
namespace Preferences = engine::Preferences;

// The store belongs to the process, not to a test, so what one test installs or writes would still
// be there for the next one. The reset in TearDown also runs after a failed assertion, so each
// test hands on an emptied service.
class PreferencesServiceTest : public ::testing::Test {
protected:
    void TearDown() override { Preferences::reset(); }
};

TEST_F(PreferencesServiceTest, AStoreIsAlwaysThereAndResetEmptiesIt) {
    Preferences::reset();
    // The second argument is what a missing key yields. It is 9 here and 10 is written next, so
    // the two reads cannot be mistaken for each other.
    EXPECT_EQ(Preferences::getInt("DB_BestScore", 9), 9);
    Preferences::setInt("DB_BestScore", 10);
    EXPECT_EQ(Preferences::getInt("DB_BestScore"), 10);
    Preferences::reset();
    EXPECT_FALSE(Preferences::hasKey("DB_BestScore"));

    // Installing null must still leave a working store behind: the write and read that follow need
    // one to go to.
    Preferences::install(nullptr);
    Preferences::setString("name", "gob");
    EXPECT_EQ(Preferences::getString("name"), "gob");
}

TEST_F(PreferencesServiceTest, CallsGoToTheInstalledStore) {
    auto owned = std::make_unique<MemoryPreferenceStore>();
    // Taken before the move, because owned is null afterwards. The pointer is good only while this
    // store stays installed, so the test neither resets nor installs again while using it.
    MemoryPreferenceStore* installed = owned.get();
    installed->setInt("firstOpen", 1);
    Preferences::install(std::move(owned));

    EXPECT_EQ(&Preferences::store(), installed);
    EXPECT_EQ(Preferences::getInt("firstOpen"), 1);
    Preferences::setInt("SuperFlick", 2);
    // 0.75 has an exact binary form, so comparing floats with plain equality is sound here.
    Preferences::setFloat("BGVolume", 0.75f);
    Preferences::setString("IdCallUpdate", "done");
    EXPECT_EQ(installed->getInt("SuperFlick"), 2);
    EXPECT_EQ(installed->getFloat("BGVolume"), 0.75f);
    EXPECT_EQ(Preferences::getFloat("BGVolume"), 0.75f);
    EXPECT_EQ(installed->getString("IdCallUpdate"), "done");
    EXPECT_EQ(Preferences::getString("IdCallUpdate"), "done");

    // Deletes one key and checks that another survives, which tells deleteKey apart from
    // deleteAll.
    Preferences::deleteKey("SuperFlick");
    EXPECT_FALSE(installed->hasKey("SuperFlick"));
    EXPECT_TRUE(Preferences::hasKey("firstOpen"));
    Preferences::deleteAll();
    EXPECT_EQ(installed->size(), 0u);
}

// Sets or clears the variables the folder depends on, restoring them afterwards.
class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Slot i of saved_ belongs to kVariables[i]. The optional keeps an unset variable distinct
        // from one set to an empty string.
        for (std::size_t i = 0; i < std::size(kVariables); ++i) saved_[i] = gdtest::getEnv(kVariables[i]);
    }
    void TearDown() override {
        for (std::size_t i = 0; i < std::size(kVariables); ++i) gdtest::setEnv(kVariables[i], saved_[i]);
    }

private:
#if defined(_WIN32)
    static constexpr const char* kVariables[] = {"APPDATA"};
#else
    static constexpr const char* kVariables[] = {"XDG_DATA_HOME", "HOME"};
#endif
    // Sized from kVariables, so a name added there is saved and restored without further changes.
    std::optional<std::string> saved_[std::size(kVariables)];
};

#if defined(_WIN32)
TEST_F(DataFolderTest, FollowsAppDataWhenAbsoluteElseTheShellsRoamingFolder) {
    gdtest::setEnv("APPDATA", std::nullopt);
    // With APPDATA unset this is the fallback folder. It differs between machines, so it is taken
    // here and reused as the expected value of the fallback rows.
    const std::string roaming = engine::userDataFolder();
    ASSERT_FALSE(roaming.empty());
    EXPECT_TRUE(std::filesystem::path(roaming).is_absolute()) << roaming;
    EXPECT_TRUE(roaming.ends_with("\\Gobbledorf")) << roaming;
    struct Case {
        const char* name;
        std::optional<std::string> appData;
        std::string folder;
    };
    const Case cases[] = {
        {"absolute", "D:\\Profiles\\gob", "D:\\Profiles\\gob\\Gobbledorf"},
        {"absolute with slash", "D:\\Profiles\\gob\\", "D:\\Profiles\\gob\\Gobbledorf"},
        {"relative is ignored", "Profiles\\gob", roaming},
        {"unset", std::nullopt, roaming},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gdtest::setEnv("APPDATA", c.appData);
        EXPECT_EQ(engine::userDataFolder(), c.folder);
        EXPECT_EQ(engine::defaultPreferencesPath(), c.folder + "\\prefs.db");
    }
}

TEST_F(DataFolderTest, AnAppDataOutsideTheCodePageComesBackAsUtf8) {
    // A profile folder named in letters of no single code page: the folder is read as UTF-16.
    _wputenv_s(L"APPDATA", L"C:\\Users\\Zo\u00eb \u0416\u4e2d\\AppData\\Roaming");
    EXPECT_EQ(engine::userDataFolder(), "C:\\Users\\Zo\u00eb \u0416\u4e2d\\AppData\\Roaming\\Gobbledorf");
}
#else
TEST_F(DataFolderTest, FollowsXdgDataHomeWhenAbsoluteElseHome) {
    struct Case {
        const char* name;
        std::optional<std::string> xdgDataHome;
        std::string folder;
    };
    const Case cases[] = {
        {"absolute", "/data/home", "/data/home/gobbledorf"},
        {"absolute with slash", "/data/home/", "/data/home/gobbledorf"},
        {"relative is ignored", "data/home", "/users/gob/.local/share/gobbledorf"},
        {"empty is ignored", "", "/users/gob/.local/share/gobbledorf"},
        {"unset", std::nullopt, "/users/gob/.local/share/gobbledorf"},
    };
    // HOME stays the same for all rows, so only XDG_DATA_HOME decides: "/data/home/" gives
    // "/data/home/gobbledorf" without a doubled slash, while "data/home" falls back to the folder
    // under /users/gob.
    gdtest::setEnv("HOME", "/users/gob");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gdtest::setEnv("XDG_DATA_HOME", c.xdgDataHome);
        EXPECT_EQ(engine::userDataFolder(), c.folder);
        EXPECT_EQ(engine::defaultPreferencesPath(), c.folder + "/prefs.db");
    }
}

TEST_F(DataFolderTest, WithoutHomeUsesTheAccountsHomeFolder) {
    gdtest::setEnv("XDG_DATA_HOME", std::nullopt);
    gdtest::setEnv("HOME", std::nullopt);
    const std::string folder = engine::userDataFolder();
    // Must stop the test on failure, since front() on an empty string is undefined. The account's
    // real home is unknown here, so only the start and the end of the path are checked.
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.front(), '/');
    EXPECT_TRUE(folder.ends_with("/.local/share/gobbledorf")) << folder;
}
#endif

} // namespace
