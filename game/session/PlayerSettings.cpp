// The player's settings in the preference store.
#include "game/session/PlayerSettings.h"

#include "engine/core/Context.h"
#include "engine/prefs/Preferences.h"

namespace gd::PlayerSettings {

namespace {
// Stores each setting as 1 or 0 under its own preference key and announces changes through a
// signal held in the current engine's context, so engines don't share listeners.
struct Listeners {
    engine::Signal<PlayerSetting> changed;
};
bool byDefault(PlayerSetting s) { return s == PlayerSetting::Vibration; }
} // namespace

const char* key(PlayerSetting s) {
    switch (s) {
    case PlayerSetting::Vibration: return "Vibration";
    case PlayerSetting::ReducedMotion: return "ReducedMotion";
    case PlayerSetting::ColourAid: return "ColourAid";
    case PlayerSetting::LeftHanded: return "LeftHanded";
    }
    return "";
}

bool get(PlayerSetting s) {
    const int v = engine::Preferences::getInt(key(s), byDefault(s) ? 1 : 0);
    return v == 0 || v == 1 ? v == 1 : byDefault(s);
}

void set(PlayerSetting s, bool on) {
    // With no stored key even a choice equal to the default is written and announced. The store is
    // updated before the signal, so a listener calling get() reads the new value.
    if (engine::Preferences::hasKey(key(s)) && get(s) == on) return;
    engine::Preferences::setInt(key(s), on ? 1 : 0);
    changed().emit(s);
}

engine::Signal<PlayerSetting>& changed() { return engine::Context::current().get<Listeners>().changed; }

} // namespace gd::PlayerSettings
