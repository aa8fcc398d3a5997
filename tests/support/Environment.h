// Environment variables set and cleared from a test the same way on every platform, and the
// user's data folder (engine::userDataFolder) moved into a folder of the test's.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/Files.h"

namespace gdtest {

inline std::optional<std::string> getEnv(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// Sets NAME to VALUE, or clears it when VALUE is nullopt.
inline void setEnv(const char* name, const std::optional<std::string>& value) {
#if defined(_WIN32)
    _putenv_s(name, value ? value->c_str() : ""); // "" removes the variable there
#else
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
#endif
}

// The variable that moves the user's data folder, and the data folder's name inside it.
#if defined(_WIN32)
inline constexpr const char* kDataHomeVariable = "APPDATA";
inline constexpr const char* kDataFolderName = "Gobbledorf";
#else
inline constexpr const char* kDataHomeVariable = "XDG_DATA_HOME";
inline constexpr const char* kDataFolderName = "gobbledorf";
#endif

// While it lives, the user's data folder is HOME/<kDataFolderName>; the variable is put back
// after.
class DataHome {
public:
    explicit DataHome(const std::filesystem::path& home) : saved_(getEnv(kDataHomeVariable)) {
        setEnv(kDataHomeVariable, engine::Files::utf8(home));
    }
    ~DataHome() { setEnv(kDataHomeVariable, saved_); }
    DataHome(const DataHome&) = delete;
    DataHome& operator=(const DataHome&) = delete;

private:
    std::optional<std::string> saved_;
};

} // namespace gdtest
