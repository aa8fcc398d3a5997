// The user's data folder on Windows: Gobbledorf in the roaming application data folder.
#include "engine/prefs/Preferences.h"

#include "engine/core/Files.h"

#include <cstdlib>
#include <filesystem>

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

namespace engine {

namespace fs = std::filesystem;

namespace {

// The Roaming folder as the shell knows it, for when APPDATA is not usable.
fs::path knownRoamingFolder() {
    wchar_t* folder = nullptr;
    fs::path found;
    if (SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &folder) == S_OK) found = folder;
    CoTaskMemFree(folder);
    return found;
}

} // namespace

std::string userDataFolder() {
    const wchar_t* variable = _wgetenv(L"APPDATA");
    fs::path roaming = variable ? fs::path(variable) : fs::path();
    if (!roaming.is_absolute()) roaming = knownRoamingFolder();
    if (!roaming.is_absolute()) return "";
    return Files::utf8(roaming / L"Gobbledorf");
}

} // namespace engine
