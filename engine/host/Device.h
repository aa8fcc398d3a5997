// Device: what the program asks of the device it runs on beyond the window: the player's
// language and a short vibration. On the desktop the language comes from the locale variables and
// there is no motor (a vibration is logged instead); in the browser both come from the page
// (navigator.language, navigator.vibrate). An Android host is asked through its host requests,
// which the framework sends. Main thread only.
#pragma once

#include <string>

namespace engine::Device {

// The system's language as a locale name ("de_DE.UTF-8", "pt-BR", "fr"), or "" when none is set
// (or the plain "C" / "POSIX" locale). Desktop: the first of LC_ALL, LC_MESSAGES and LANG that is
// set; then, as gettext does, the first entry of LANGUAGE takes its place. Browser: the page's
// navigator.language. Windows: the user's default locale.
std::string language();

// Vibrates for `milliseconds` (1 to 5000) where the device has a motor: in the browser through
// navigator.vibrate (phones; true when the browser took it). The desktop has none: it logs
// what it would have done and returns false.
bool vibrate(int milliseconds);

} // namespace engine::Device
