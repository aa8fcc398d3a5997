// The engine's preference service: the one process-wide store that game code reads and writes
// by key, and where this user's data files live.
#pragma once

#include "engine/prefs/PreferenceStore.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

// The folder for this user's files, as UTF-8 text (engine::Files::fromUtf8 makes it a path).
// POSIX: $XDG_DATA_HOME/gobbledorf when XDG_DATA_HOME is set to an absolute path, else
// $HOME/.local/share/gobbledorf (the account's home folder when HOME is unset or relative).
// Windows: %APPDATA%\Gobbledorf, the shell's Roaming folder when APPDATA is unset or relative.
// Empty only when no such folder can be found at all.
std::string userDataFolder();
// userDataFolder()/prefs.db, or empty with it.
std::string defaultPreferencesPath();

// The platform's persistent store for PATH: the SQLite file on the desktop
// (SqlitePreferenceStore::open), the browser's local storage on the web (WebPreferenceStore,
// with PATH naming the store). Always usable; falls back to memory with an error in the log.
std::unique_ptr<PreferenceStore> openPlatformPreferenceStore(const std::string& path);

// The process-wide store. The program installs an SqlitePreferenceStore at start-up; tests
// install a MemoryPreferenceStore or call reset(). Until something is installed an empty
// in-memory store serves, so store() is always usable. install() and reset() belong to the
// main thread and must not run while another thread uses the store; the store's own calls
// are thread-safe.
namespace Preferences {

PreferenceStore& store();
// Replaces the current store (destroying it); a null store installs an empty in-memory one.
void install(std::unique_ptr<PreferenceStore> store);
// Installs a new, empty in-memory store, so each test starts from nothing.
void reset();

inline std::int32_t getInt(std::string_view key, std::int32_t defaultValue = 0) {
    return store().getInt(key, defaultValue);
}
inline float getFloat(std::string_view key, float defaultValue = 0.f) { return store().getFloat(key, defaultValue); }
inline std::string getString(std::string_view key, std::string_view defaultValue = {}) {
    return store().getString(key, defaultValue);
}
inline void setInt(std::string_view key, std::int32_t value) { store().setInt(key, value); }
inline void setFloat(std::string_view key, float value) { store().setFloat(key, value); }
inline void setString(std::string_view key, std::string_view value) { store().setString(key, value); }
inline bool hasKey(std::string_view key) { return store().hasKey(key); }
inline void deleteKey(std::string_view key) { store().deleteKey(key); }
inline void deleteAll() { store().deleteAll(); }

} // namespace Preferences

} // namespace engine
