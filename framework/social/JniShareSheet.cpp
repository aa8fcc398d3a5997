// JniShareSheet: the Android share sheet over JNI.
#include "framework/social/JniShareSheet.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace gd {

namespace {
// Builds an Android send intent for a link and starts it through a chooser, by JNI calls on the
// calling thread. The constructor puts the class names into JNI form; shareLink() then fetches the
// thread's environment, opens a local reference frame, runs the steps in a lambda and closes the
// frame whatever the lambda returned. failed() turns a Java exception into a logged early exit
// with false.
std::string slashed(std::string name) {
    std::replace(name.begin(), name.end(), '.', '/');
    return name;
}

// Describes and clears a pending Java exception; true when there was one.
bool failed(JNIEnv* env, const char* step) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionDescribe();
    // Most JNI calls are not allowed while an exception is pending, so it is cleared before the
    // caller goes on.
    env->ExceptionClear();
    engine::Log::warning(std::string("share: the share sheet failed at ") + step);
    return true;
}
} // namespace

JniShareSheet::JniShareSheet(JavaVM* vm, JniShareConfig config, std::unique_ptr<ShareTarget> browser)
    : vm_(vm), config_(std::move(config)), browser_(std::move(browser)) {
    // JNI wants slashes both in FindClass and inside field signatures: "android.app.Activity"
    // becomes "android/app/Activity", and a name already in that form passes unchanged.
    config_.playerClass = slashed(config_.playerClass);
    config_.activityClass = slashed(config_.activityClass);
}

bool JniShareSheet::shareLink(const std::string& link) {
    void* raw = nullptr;
    // GetEnv succeeds only on a thread already attached to the VM; nothing here attaches one.
    if (!vm_ || vm_->GetEnv(&raw, JNI_VERSION_1_6) != JNI_OK || !raw) {
        engine::Log::warning("share: no Java environment on this thread");
        return false;
    }
    JNIEnv* env = static_cast<JNIEnv*>(raw);
    // A full run makes 16 local references, counting the intent that each setter returns, so raise
    // this number when adding steps that create more.
    if (env->PushLocalFrame(16) != 0) {
        failed(env, "PushLocalFrame");
        return false;
    }
    // The steps sit in a lambda so that each early return still reaches PopLocalFrame below.
    bool ok = [&] {
        jclass intentClass = env->FindClass("android/content/Intent");
        if (failed(env, "android.content.Intent") || !intentClass) return false;
        jmethodID ctor = env->GetMethodID(intentClass, "<init>", "()V");
        jmethodID setAction =
            env->GetMethodID(intentClass, "setAction", "(Ljava/lang/String;)Landroid/content/Intent;");
        jmethodID setType = env->GetMethodID(intentClass, "setType", "(Ljava/lang/String;)Landroid/content/Intent;");
        jmethodID putExtra =
            env->GetMethodID(intentClass, "putExtra", "(Ljava/lang/String;Ljava/lang/String;)Landroid/content/Intent;");
        jmethodID createChooser = env->GetStaticMethodID(
            intentClass, "createChooser", "(Landroid/content/Intent;Ljava/lang/CharSequence;)Landroid/content/Intent;");
        if (failed(env, "the Intent methods")) return false;
        auto constant = [&](const char* name) {
            jfieldID f = env->GetStaticFieldID(intentClass, name, "Ljava/lang/String;");
            return f ? env->GetStaticObjectField(intentClass, f) : nullptr;
        };
        jobject actionSend = constant("ACTION_SEND");
        jobject extraSubject = constant("EXTRA_SUBJECT");
        jobject extraText = constant("EXTRA_TEXT");
        if (failed(env, "the Intent constants")) return false;
        jstring text = env->NewStringUTF(link.c_str());
        jstring mime = env->NewStringUTF("text/plain");
        jstring title = env->NewStringUTF(config_.chooserTitle.c_str());
        if (failed(env, "the texts")) return false;

        jobject intent = env->NewObject(intentClass, ctor);
        if (failed(env, "new Intent")) return false;
        env->CallObjectMethod(intent, setAction, actionSend);
        env->CallObjectMethod(intent, setType, mime);
        env->CallObjectMethod(intent, putExtra, extraSubject, text);
        env->CallObjectMethod(intent, putExtra, extraText, text);
        if (failed(env, "the intent's set-up")) return false;

        jclass player = env->FindClass(config_.playerClass.c_str());
        if (failed(env, "the player class") || !player) return false;
        // The signature must name the field's declared type exactly, here "Landroid/app/Activity;"
        // by default; a subclass or parent class is not found.
        jfieldID activityField =
            env->GetStaticFieldID(player, config_.activityField.c_str(), ("L" + config_.activityClass + ";").c_str());
        if (failed(env, "the current activity field") || !activityField) return false;
        jobject activity = env->GetStaticObjectField(player, activityField);
        // A null static field raises no Java exception, so failed() would not notice it.
        if (!activity) {
            engine::Log::warning("share: the host has no current activity");
            return false;
        }
        jobject chooser = env->CallStaticObjectMethod(intentClass, createChooser, intent, title);
        if (failed(env, "createChooser") || !chooser) return false;
        jmethodID startActivity =
            env->GetMethodID(env->GetObjectClass(activity), "startActivity", "(Landroid/content/Intent;)V");
        if (failed(env, "startActivity lookup")) return false;
        env->CallVoidMethod(activity, startActivity, chooser);
        // True means startActivity returned without an exception, not that the player picked an
        // app or sent the link.
        return !failed(env, "startActivity");
    }();
    env->PopLocalFrame(nullptr);
    if (ok) engine::Log::debug("share: share sheet opened for " + link);
    return ok;
}

} // namespace gd
