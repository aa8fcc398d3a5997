// The preference service's current store and the rules for the user's data folder.
#include "engine/prefs/Preferences.h"

#include "engine/core/Log.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace engine {

namespace fs = std::filesystem;

namespace {

// An unset variable and an empty one both give an empty string, so callers treat them alike.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// A relative path counts as unusable, since the folder would then change with the working
// directory.
bool isAbsolute(const std::string& path) { return !path.empty() && fs::path(path).is_absolute(); }

// The account's home folder from the password database, for when HOME is not usable.
std::string accountHome() {
    // sysconf returns -1 when the system states no limit; 16384 bytes are used then.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A missing account is not an error to getpwuid_r: it returns 0 and leaves found null, so both
    // are tested.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr) {
        return "";
    }
    // pw_dir points into buffer, so it is copied into the returned string before buffer is freed.
    return found->pw_dir;
}

// Returns the owning pointer by reference so install() and reset() can replace the store. The
// local static is created on first use.
std::unique_ptr<PreferenceStore>& current() {
    static std::unique_ptr<PreferenceStore> store;
    return store;
}

} // namespace

std::string userDataFolder() {
    const std::string dataHome = environment("XDG_DATA_HOME");
    if (isAbsolute(dataHome)) return (fs::path(dataHome) / "gobbledorf").string();
    std::string home = environment("HOME");
    // With HOME set to "data", the account's folder is tried instead; if that is not absolute
    // either, the result is empty.
    if (!isAbsolute(home)) home = accountHome();
    if (!isAbsolute(home)) return "";
    return (fs::path(home) / ".local" / "share" / "gobbledorf").string();
}

std::string defaultPreferencesPath() {
    const std::string folder = userDataFolder();
    // Without the empty check the path would be a bare "prefs.db" in the working directory.
    return folder.empty() ? "" : (fs::path(folder) / "prefs.db").string();
}

namespace Preferences {

// The reference is valid only until install() or reset() destroys that store, so fetch it again
// afterwards.
PreferenceStore& store() {
    std::unique_ptr<PreferenceStore>& store = current();
    if (!store) {
        Log::debug("Preferences: no store installed; using an in-memory store (nothing persists)");
        store = std::make_unique<MemoryPreferenceStore>();
    }
    return *store;
}

void install(std::unique_ptr<PreferenceStore> store) {
    current() = store ? std::move(store) : std::make_unique<MemoryPreferenceStore>();
}

void reset() { current() = std::make_unique<MemoryPreferenceStore>(); }

} // namespace Preferences

} // namespace engine
