// The browser's new-tab, share sheet and clipboard, through small JavaScript functions.
#include "engine/host/Browser.h"

#include <emscripten.h>

#include "engine/core/Log.h"

// clang-format off
EM_JS(int, gd_browser_open, (const char* address), {
    // Without "noopener", so that a blocked pop-up shows as null; the new tab loses its handle on
    // this page right away.
    const tab = window.open(UTF8ToString(address), "_blank");
    if (!tab) return 0;
    tab.opener = null;
    return 1;
});
// clang-format on

// 1 the share sheet was asked for, 2 copied, 0 neither. The share sheet answers later: a refusal
// is logged to the console, since the player may simply have cancelled it.
// clang-format off
EM_JS(int, gd_browser_share, (const char* text), {
    const value = UTF8ToString(text);
    if (navigator.share) {
        try {
            navigator.share({text : value}).catch((e) => console.log("share sheet closed: " + e));
            return 1;
        } catch (e) {
            console.log("share sheet unavailable: " + e);
        }
    }
    // The clipboard: a selection copied synchronously, so the answer is known now; the
    // asynchronous clipboard API only where that is refused.
    const area = document.createElement("textarea");
    area.value = value;
    area.setAttribute("readonly", "");
    area.style.position = "fixed";
    area.style.opacity = "0";
    document.body.appendChild(area);
    area.select();
    let copied = false;
    try {
        copied = document.execCommand("copy");
    } catch (e) {
        copied = false;
    }
    document.body.removeChild(area);
    if (!copied && navigator.clipboard && navigator.clipboard.writeText) {
        navigator.clipboard.writeText(value).catch((e) => console.log("clipboard refused: " + e));
        copied = true;
    }
    return copied ? 2 : 0;
});
// clang-format on

namespace engine::Browser {

bool openUrl(const std::string& address) {
    if (gd_browser_open(address.c_str())) return true;
    Log::warning("browser: the page could not open " + address);
    return false;
}

ShareOutcome shareText(const std::string& text) {
    switch (gd_browser_share(text.c_str())) {
    case 1: Log::debug("share: the browser's share sheet was opened"); return ShareOutcome::Shared;
    case 2: Log::debug("share: copied to the clipboard (this browser has no share sheet)"); return ShareOutcome::Copied;
    default: return ShareOutcome::Failed;
    }
}

} // namespace engine::Browser
