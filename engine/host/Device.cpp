// The player's language and vibration: the locale variables and a log line on the desktop, the
// page's navigator in the browser.
#include "engine/host/Device.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/Log.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten/emscripten.h>
#elif defined(_WIN32)
#include <windows.h>
#endif

namespace engine::Device {

namespace {

#if defined(__EMSCRIPTEN__)
EM_JS(char*, gd_device_language, (), {
    const text = (navigator.languages && navigator.languages[0]) || navigator.language || "";
    return stringToNewUTF8(String(text).slice(0, 64));
});
// JavaScript written so that clang-format, which reads it as C++, leaves it intact (it would part
// a "===" into "== =").
EM_JS(int, gd_device_vibrate, (int ms), {
    try {
        return typeof navigator.vibrate == "function" && navigator.vibrate(ms) ? 1 : 0;
    } catch (e) {
        return 0;
    }
});
#else
std::string variable(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}
#endif

} // namespace

std::string language() {
#if defined(__EMSCRIPTEN__)
    char* text = gd_device_language();
    std::string out = text ? text : "";
    std::free(text);
    return out;
#elif defined(_WIN32)
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    if (GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH) <= 0) return "";
    std::string out;
    for (const wchar_t* c = name; *c && out.size() < 64; ++c) out.push_back(*c < 128 ? static_cast<char>(*c) : '?');
    return out;
#else
    std::string locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = variable(name);
        if (!locale.empty()) break;
    }
    if (locale.empty() || locale == "C" || locale.rfind("C.", 0) == 0 || locale == "POSIX") return "";
    const std::string list = variable("LANGUAGE");
    const std::string first = list.substr(0, list.find(':'));
    return first.empty() ? locale : first;
#endif
}

bool vibrate(int milliseconds) {
    milliseconds = std::clamp(milliseconds, 1, 5000);
#if defined(__EMSCRIPTEN__)
    return gd_device_vibrate(milliseconds) != 0;
#else
    Log::debug("Device: no vibration motor here; would vibrate for " + std::to_string(milliseconds) + " ms");
    return false;
#endif
}

} // namespace engine::Device
