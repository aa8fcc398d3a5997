// PlayerSettings: the player's choices from the settings card, kept in the preference store and
// read by the parts of the game they change. The volumes and the language have their own homes
// (the sound players' "BGVolume" and "SFXVolume", the string tables' "Language"); these are the
// rest:
//
//   "Vibration"     1 (default) / 0   a short pulse on a flick, a longer one at a crack
//   "ReducedMotion" 0 (default) / 1   no camera shake, no hit-stop, gentler pop-ups
//   "ColourAid"     0 (default) / 1   every egg and bird also marked by a shape
//   "LeftHanded"    0 (default) / 1   the power-up button in the lower left corner
//
// A stored value other than 0 or 1 counts as the default. changed() tells of every change made
// through set(). Main thread only.
#pragma once

#include "engine/core/Signal.h"

namespace gd {

enum class PlayerSetting { Vibration, ReducedMotion, ColourAid, LeftHanded };

namespace PlayerSettings {

bool get(PlayerSetting s);
void set(PlayerSetting s, bool on);
// The preference key of a setting.
const char* key(PlayerSetting s);
// Emitted after set() changed a value.
engine::Signal<PlayerSetting>& changed();

inline bool vibration() { return get(PlayerSetting::Vibration); }
inline bool reducedMotion() { return get(PlayerSetting::ReducedMotion); }
inline bool colourAid() { return get(PlayerSetting::ColourAid); }
inline bool leftHanded() { return get(PlayerSetting::LeftHanded); }

} // namespace PlayerSettings

} // namespace gd
