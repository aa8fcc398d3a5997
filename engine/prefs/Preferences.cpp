// The preference service's current store and the preference file's default place.
#include "engine/prefs/Preferences.h"

#include "engine/core/Files.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

std::unique_ptr<PreferenceStore>& current() {
    // Built on first use, so it is ready even for calls made during static initialisation. It
    // starts out null.
    static std::unique_ptr<PreferenceStore> store;
    return store;
}

} // namespace

std::string defaultPreferencesPath() {
    const std::string folder = userDataFolder();
    // An empty folder must stay empty; appending the name would yield a relative "prefs.db" in the
    // working directory.
    return folder.empty() ? "" : Files::utf8(Files::fromUtf8(folder) / "prefs.db");
}

namespace Preferences {

PreferenceStore& store() {
    std::unique_ptr<PreferenceStore>& store = current();
    // Filled once; later calls return the same object until install() or reset() destroys it,
    // which leaves earlier references dangling.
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
