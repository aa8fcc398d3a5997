// ExternalBrowser: address check and the hand-off to the platform's URL opener.
#include "game/screens/ExternalBrowser.h"

#include <cctype>

#include <SDL.h>

#include "engine/core/Log.h"

namespace gd::ExternalBrowser {

namespace {

// Checks a web address and passes it to a replaceable opener function, by default SDL. The open
// call first asks refusalReason for an objection, and only an empty answer lets the address reach
// the current opener. That opener lives in one static object, which setOpener replaces for all
// later calls.
bool openWithSdl(const std::string& address) {
    if (SDL_OpenURL(address.c_str()) == 0) return true;
    engine::Log::warning(std::string("browser: the system could not open the address: ") + SDL_GetError());
    return false;
}

// Returns a reference so that setOpener can assign through it. The static is created on first use,
// so the default is in place before any call.
Opener& opener() {
    static Opener current = openWithSdl;
    return current;
}

// Only the characters of s are lowered, so the prefix must be given in lower case. The cast is
// needed because tolower is undefined for negative char values.
bool startsWithNoCase(const std::string& s, const std::string& prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

} // namespace

std::string refusalReason(const std::string& address) {
    if (address.empty()) return "no address is set";
    // As unsigned values, bytes of 0x80 and above pass this test; as signed ones they would be
    // negative and be refused.
    for (unsigned char c : address)
        if (c <= 0x20 || c == 0x7f) return "the address contains a space or a control character";
    std::size_t rest = 0;
    if (startsWithNoCase(address, "https://"))
        rest = 8;
    else if (startsWithNoCase(address, "http://"))
        rest = 7;
    else
        return "not an http or https address";
    // The host runs to the first '/', '?' or '#'; it must not be empty nor carry user details.
    const std::size_t end = address.find_first_of("/?#", rest);
    const std::string host = address.substr(rest, end == std::string::npos ? std::string::npos : end - rest);
    if (host.empty()) return "the address has no host";
    if (host.find('@') != std::string::npos) return "the address carries user details";
    return "";
}

bool open(const std::string& address) {
    if (std::string why = refusalReason(address); !why.empty()) {
        engine::Log::warning("browser: refused to open '" + address + "': " + why);
        return false;
    }
    engine::Log::debug("browser: opening " + address);
    return opener()(address);
}

// Calling an empty std::function would throw, so an empty argument is replaced by the default
// here.
void setOpener(Opener o) { opener() = o ? std::move(o) : Opener(openWithSdl); }

} // namespace gd::ExternalBrowser
