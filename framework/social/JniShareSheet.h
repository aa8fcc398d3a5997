// JniShareSheet: sharing on Android. The link goes to the system share sheet through JNI: a new
// android.content.Intent with ACTION_SEND, type "text/plain" and the link as both EXTRA_SUBJECT
// and EXTRA_TEXT, wrapped by Intent.createChooser with the title "Share Via" and started by the
// host's current activity. Addresses open through the given browser target.
//
// Lifetime: the JavaVM is not owned and must outlive this object. Main thread only.
#pragma once

#include <jni.h>

#include <memory>
#include <string>

#include "framework/social/Share.h"

namespace gd {

struct JniShareConfig {
    std::string playerClass; // slashes or dots; holds the activity field
    std::string activityField = "currentActivity";
    std::string activityClass = "android/app/Activity"; // the field's type
    // The chooser's title; whoever makes the sheet gives it in the player's language
    // (Strings::text("share.sheet_title")).
    std::string chooserTitle = "Share Via";
};

class JniShareSheet final : public ShareTarget {
public:
    JniShareSheet(JavaVM* vm, JniShareConfig config, std::unique_ptr<ShareTarget> browser);

    bool shareLink(const std::string& link) override;
    bool openUrl(const std::string& url) override { return browser_ && browser_->openUrl(url); }

private:
    JavaVM* vm_;
    JniShareConfig config_;
    std::unique_ptr<ShareTarget> browser_;
};

} // namespace gd
