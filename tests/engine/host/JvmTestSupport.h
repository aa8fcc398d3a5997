// In-process JVM for host bridge tests: one VM per test binary (a process can create only one),
// made on first use with the recording Java classes on its class path, and helpers that read
// and steer the recording bridge class.
#pragma once

#include <jni.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/host/JniHostBridge.h"

namespace gdtest {

inline JavaVM* testJvm() {
    static JavaVM* vm = [] {
        static std::string classPath = std::string("-Djava.class.path=") + GD_JAVA_CLASSES;
        JavaVMOption options[2];
        options[0].optionString = const_cast<char*>(classPath.c_str());
        options[1].optionString = const_cast<char*>("-Xrs"); // leave our signals alone
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = 2;
        args.options = options;
        args.ignoreUnrecognized = JNI_FALSE;
        JavaVM* created = nullptr;
        JNIEnv* env = nullptr;
        if (JNI_CreateJavaVM(&created, reinterpret_cast<void**>(&env), &args) != JNI_OK)
            throw std::runtime_error("JNI_CreateJavaVM failed");
        return created;
    }();
    return vm;
}

inline JNIEnv* testEnv() {
    void* e = nullptr;
    testJvm()->GetEnv(&e, JNI_VERSION_1_6);
    return static_cast<JNIEnv*>(e);
}

inline engine::JniHostConfig testHostConfig() {
    engine::JniHostConfig c;
    c.playerClass = "com.gobbledorf.hosttest.TestPlayer";
    c.activityClass = "com.gobbledorf.hosttest.TestActivity";
    return c;
}

inline jclass jarClass() { return testEnv()->FindClass("com/korvangames/vexilandroid/JarClass"); }

// The calls the Java bridge class recorded since the last take, one line each:
// method(type value, ...) @activityName
inline std::vector<std::string> takeJavaCalls() {
    JNIEnv* e = testEnv();
    jclass c = jarClass();
    auto s =
        static_cast<jstring>(e->CallStaticObjectMethod(c, e->GetStaticMethodID(c, "take", "()Ljava/lang/String;")));
    const char* chars = e->GetStringUTFChars(s, nullptr);
    std::string all(chars);
    e->ReleaseStringUTFChars(s, chars);
    std::vector<std::string> out;
    std::istringstream in(all);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

inline void setThrowNext(bool v) {
    JNIEnv* e = testEnv();
    jclass c = jarClass();
    e->SetStaticBooleanField(c, e->GetStaticFieldID(c, "throwNext", "Z"), v ? JNI_TRUE : JNI_FALSE);
}

// What showVideoAds answers from a new Java thread (nullptr: nothing).
inline void setVideoAnswer(const char* answer) {
    JNIEnv* e = testEnv();
    jclass c = jarClass();
    jstring s = answer ? e->NewStringUTF(answer) : nullptr;
    e->SetStaticObjectField(c, e->GetStaticFieldID(c, "videoAnswer", "Ljava/lang/String;"), s);
}

inline void joinJavaWorkers() {
    JNIEnv* e = testEnv();
    jclass c = jarClass();
    e->CallStaticVoidMethod(c, e->GetStaticMethodID(c, "joinWorkers", "()V"));
}

// Replaces the player's current activity with a new one of that name.
inline void setActivity(const char* name) {
    JNIEnv* e = testEnv();
    jclass a = e->FindClass("com/gobbledorf/hosttest/TestActivity");
    jobject obj = e->NewObject(a, e->GetMethodID(a, "<init>", "(Ljava/lang/String;)V"), e->NewStringUTF(name));
    jclass p = e->FindClass("com/gobbledorf/hosttest/TestPlayer");
    e->SetStaticObjectField(p, e->GetStaticFieldID(p, "currentActivity", "Lcom/gobbledorf/hosttest/TestActivity;"),
                            obj);
}

// Calls TestPlayer.sendMessage from this (the main) thread, as Java code on it would.
inline void javaSendMessage(const char* object, const char* method, const char* text) {
    JNIEnv* e = testEnv();
    jclass p = e->FindClass("com/gobbledorf/hosttest/TestPlayer");
    e->CallStaticVoidMethod(
        p, e->GetStaticMethodID(p, "sendMessage", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"),
        e->NewStringUTF(object), e->NewStringUTF(method), text ? e->NewStringUTF(text) : nullptr);
}

} // namespace gdtest
