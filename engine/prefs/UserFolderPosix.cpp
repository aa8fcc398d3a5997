// The user's data folder on POSIX systems: the XDG base directory rules.
#include "engine/prefs/Preferences.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace engine {

namespace fs = std::filesystem;

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

bool isAbsolute(const std::string& path) { return !path.empty() && fs::path(path).is_absolute(); }

// The account's home folder from the password database, for when HOME is not usable.
std::string accountHome() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr) {
        return "";
    }
    return found->pw_dir;
}

} // namespace

std::string userDataFolder() {
    const std::string dataHome = environment("XDG_DATA_HOME");
    if (isAbsolute(dataHome)) return (fs::path(dataHome) / "gobbledorf").string();
    std::string home = environment("HOME");
    if (!isAbsolute(home)) home = accountHome();
    if (!isAbsolute(home)) return "";
    return (fs::path(home) / ".local" / "share" / "gobbledorf").string();
}

} // namespace engine
