// share: the link on the clipboard and the store page in the browser.
#include "framework/social/Share.h"

#include <SDL.h>

#include "engine/core/FieldCodec.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/net/Http.h"
#include "engine/render/Screen.h"
#include "engine/ui/GUI.h"
#include "engine/ui/Overlay.h"
#include "framework/strings/Strings.h"

namespace gd {

namespace {
// The desktop: the link goes to the clipboard (which needs SDL's video subsystem, so not in
// headless runs), addresses to the browser.
class DesktopShareTarget final : public ShareTarget {
public:
    bool shareLink(const std::string& link) override {
        if (!SDL_WasInit(SDL_INIT_VIDEO) || SDL_SetClipboardText(link.c_str()) != 0) return false;
        engine::Log::debug("share: link copied to the clipboard: " + link);
        return true;
    }
    std::string sharedNotice() const override { return Strings::text("share.copied"); }
    bool openUrl(const std::string& url) override { return SDL_OpenURL(url.c_str()) == 0; }
};

// Holds the one installed target. The static is built with a desktop target on first use, and the
// reference lets install replace it in place.
std::unique_ptr<ShareTarget>& slot() {
    static std::unique_ptr<ShareTarget> t = std::make_unique<DesktopShareTarget>();
    return t;
}
} // namespace

std::unique_ptr<ShareTarget> ShareTargets::makeDesktop() { return std::make_unique<DesktopShareTarget>(); }

ShareTarget& ShareTargets::current() { return *slot(); }
void ShareTargets::install(std::unique_ptr<ShareTarget> target) {
    // Null brings the desktop target back, so the slot is never left empty and current() can
    // dereference it unchecked. The replaced target is destroyed, so a reference obtained from
    // current() must not be kept across this call.
    slot() = target ? std::move(target) : std::make_unique<DesktopShareTarget>();
}

void share::describe(engine::Describe<share>& d) {
    d.field("subject", &share::subject)
        .field("body", &share::body)
        .field("apiData", &share::apiData)
        .method("OnAndroidTextSharingClick", &share::OnAndroidTextSharingClick)
        .method("RateUs", &share::RateUs)
        .method("OniOSTextSharingClick", &share::OniOSTextSharingClick);
}

// Only starts the routine; the sharing itself happens later, in ShareAndroidText.
void share::OnAndroidTextSharingClick() { startRoutine(ShareAndroidText()); }

void share::OniOSTextSharingClick() {}

engine::Routine share::ShareAndroidText() {
    co_await engine::WaitEndOfFrame{};
    std::string link = apiData ? apiData->shareURL : std::string();
    if (link.empty()) {
        engine::Log::warning("share: no share link configured");
        co_return;
    }
    if (ShareTargets::current().shareLink(link)) {
        showNotice(ShareTargets::current().sharedNotice());
    } else {
        engine::Log::warning("share: the link could not be shared; it is " + link);
        showNotice(Strings::format("share.link", {{"link", link}}));
    }
}

void share::RateUs() {
    std::string package = engine::Settings::getString("packageId");
    // A package identifier is letters, digits, '_' and '.'; anything else would change the address.
    bool packageOk =
        !package.empty() && package.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                      "0123456789_.") == std::string::npos;
    if (!packageOk) {
        engine::Log::warning("rate: package identifier '" + package + "' is not valid");
        return;
    }
    std::string url = engine::Settings::getString("storeAppDetailsUrl") + "?id=" + package;
    if (std::string why = engine::Http::checkUrl(url); !why.empty()) {
        engine::Log::warning("rate: store address '" + url + "' not opened: " + why);
        return;
    }
    bool opened = ShareTargets::current().openUrl(url);
    engine::Log::debug(std::string(opened ? "rate: opened " : "rate: could not open ") + url);
    // Said on screen too: the store opens in another window, or not at all.
    showNotice(opened ? Strings::text("rate.opened") : Strings::format("rate.failed", {{"link", url}}));
}

void share::showNotice(std::string text) {
    notice_ = std::move(text);
    noticeUntil_ = engine::Time::realtimeSinceStartup() + kNoticeSeconds;
}

void share::onGUI() {
    if (notice_.empty()) return;
    const float left = noticeUntil_ - engine::Time::realtimeSinceStartup();
    if (left <= 0) {
        notice_.clear();
        return;
    }
    // Near the top, clear of the buttons it answers; it fades out over its last half second.
    engine::Overlay::toast(notice_, std::min(1.0f, left / 0.5f));
}

} // namespace gd
