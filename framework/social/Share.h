// share: the two button actions for sharing the game's link and rating it in the store. On the
// desktop sharing copies the link to the clipboard and says so on screen and in the log (on
// Android, JniShareSheet opens the share sheet); rating opens the store page (setting
// "storeAppDetailsUrl" + "?id=" + setting "packageId") in the browser and says so on screen. Both
// go through a ShareTarget, which the platform (or a test) installs.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "framework/remote/APIData.h"

namespace gd {

// What sharing and rating need of the platform.
class ShareTarget {
public:
    virtual ~ShareTarget() = default;
    // Offers the link to the player (the desktop copies it to the clipboard, Android opens the
    // share sheet) and logs what it did. False when it could not.
    virtual bool shareLink(const std::string& link) = 0;
    // What the screen should say after a successful shareLink; empty for nothing.
    virtual std::string sharedNotice() const { return ""; }
    // Opens an http or https address in the browser; true when the platform took it.
    virtual bool openUrl(const std::string& url) = 0;
};

namespace ShareTargets {
// The installed target (the desktop's SDL clipboard and browser by default). Not owned.
ShareTarget& current();
void install(std::unique_ptr<ShareTarget> target); // nullptr restores the desktop target
// A new desktop target (SDL clipboard and browser).
std::unique_ptr<ShareTarget> makeDesktop();
} // namespace ShareTargets

class share : public engine::Component {
public:
    static void describe(engine::Describe<share>& d);

    void OnAndroidTextSharingClick();
    void RateUs();
    void OniOSTextSharingClick();
    // The notice after a share or a rate, for a few seconds.
    void onGUI() override;
    // What the notice says now ("" when none shows).
    const std::string& notice() const { return notice_; }

    std::string subject;
    std::string body;
    std::shared_ptr<APIData> apiData;

private:
    static constexpr float kNoticeSeconds = 3.0f;
    engine::Routine ShareAndroidText();
    void showNotice(std::string text);
    std::string notice_;
    float noticeUntil_ = 0; // realtimeSinceStartup, seconds
};

} // namespace gd
