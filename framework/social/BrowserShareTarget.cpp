// BrowserShareTarget: ShareTarget on engine::Browser; the notice says which way the link went.
#include "framework/social/BrowserShareTarget.h"

#include "engine/core/Log.h"
#include "engine/host/Browser.h"
#include "framework/strings/Strings.h"

namespace gd {

namespace {
// Passes links and addresses to the browser and remembers how the last share went. sharedNotice()
// is worded from that outcome, so it has to be asked for after shareLink(); openUrl() leaves the
// outcome alone.
class BrowserShareTarget final : public ShareTarget {
public:
    bool shareLink(const std::string& link) override {
        last_ = engine::Browser::shareText(link);
        if (last_ == engine::Browser::ShareOutcome::Copied)
            engine::Log::debug("share: link copied to the clipboard: " + link);
        // Copied counts as success just as Shared does; the notice is what tells the two apart.
        return last_ != engine::Browser::ShareOutcome::Failed;
    }
    std::string sharedNotice() const override {
        return last_ == engine::Browser::ShareOutcome::Shared ? std::string() : Strings::text("share.copied");
    }
    bool openUrl(const std::string& url) override { return engine::Browser::openUrl(url); }

private:
    engine::Browser::ShareOutcome last_ = engine::Browser::ShareOutcome::Failed;
};
} // namespace

std::unique_ptr<ShareTarget> makeBrowserShareTarget() { return std::make_unique<BrowserShareTarget>(); }

} // namespace gd
