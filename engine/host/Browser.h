// Browser: what the page's browser offers the program beyond SDL (the browser build only):
// opening an address in a new tab and sharing a text through the Web Share API or the clipboard.
// Main thread only; each call must come from the frame that handled the player's press (the
// browser allows pop-ups and clipboard writes only in answer to one).
#pragma once

#include <string>

namespace engine::Browser {

// Opens ADDRESS in a new tab that gets no handle on this page. False when the browser refused
// (a pop-up blocker). The caller checks the address is http or https.
bool openUrl(const std::string& address);

enum class ShareOutcome {
    Shared, // the share sheet opened (the player may still cancel it)
    Copied, // no share sheet here: the text is on the clipboard
    Failed, // neither could be done
};
// Offers TEXT through the share sheet where the browser has one, else copies it.
ShareOutcome shareText(const std::string& text);

} // namespace engine::Browser
