// ExternalBrowser: opens a web page in the user's browser, for the privacy-policy link. Only
// absolute http and https addresses are opened; anything else is refused with a log line, so a
// bad setting can never make the program launch a file, a local program or a custom scheme.
// Main thread only.
#pragma once

#include <functional>
#include <string>

namespace gd::ExternalBrowser {

// Why `address` may not be opened, or "" when it is an http or https address with a host and
// without spaces or control characters.
std::string refusalReason(const std::string& address);

// Opens `address` when refusalReason() accepts it and returns whether the opener succeeded;
// otherwise logs the refusal and returns false. Logs what it did either way.
bool open(const std::string& address);

// Replaces what actually opens an accepted address (SDL_OpenURL by default); tests record the
// calls instead. An empty function restores the default.
using Opener = std::function<bool(const std::string& address)>;
void setOpener(Opener opener);

} // namespace gd::ExternalBrowser
