// JniHostBridge: the host bridge over JNI. Calls static methods of the host's Java bridge class
// with the player's current activity as the last argument, and registers the native method
// through which Java code sends messages to scene objects (HostMessages).
//
// Lifetime: the JavaVM is not owned (Android's runtime or a test's in-process VM owns it); it
// must outlive the bridge. The classes are found once, on construction, and held as global
// references until the bridge is destroyed.
#pragma once

#include <jni.h>

#include <map>
#include <string>

#include "engine/host/HostBridge.h"

namespace engine {

struct JniHostConfig {
    std::string bridgeClass = "com/korvangames/vexilandroid/JarClass"; // slashes, as JNI names it
    std::string playerClass;                                           // holds the static field with the activity
    std::string activityField = "currentActivity";
    std::string activityClass = "android/app/Activity"; // the activity field's and parameter's type
    // Static native method registered on the player class: void NAME(String object,
    // String method, String text). Empty: none is registered.
    std::string messageMethod = "sendMessage";
};

// The program's configuration: the settings "playerClass" and "hostActivityClass" (when set)
// over the defaults above.
JniHostConfig jniHostConfigFromSettings();

// "(ILjava/lang/String;Landroid/app/Activity;)V" for (int, String) and the default activity.
std::string jniSignature(const HostArgs& args, const std::string& activityClass);

class JniHostBridge final : public HostBridge {
public:
    // Looks the classes and the activity field up and registers the message method. Failures
    // are logged (ok() is then false and every call fails with a log line).
    JniHostBridge(JavaVM* vm, JniHostConfig config);
    ~JniHostBridge() override;

    bool ok() const { return bridgeClass_ != nullptr; }
    bool callStatic(const std::string& method, const HostArgs& args) override;

private:
    JNIEnv* env();
    // Describes and clears a pending Java exception; true when there was one.
    bool checkException(JNIEnv* e, const std::string& where);

    JavaVM* vm_;
    JniHostConfig config_;
    jclass bridgeClass_ = nullptr; // global refs
    jclass playerClass_ = nullptr;
    jfieldID activityField_ = nullptr;
    std::map<std::string, jmethodID> methods_; // by name + signature; nullptr = known missing
};

} // namespace engine
