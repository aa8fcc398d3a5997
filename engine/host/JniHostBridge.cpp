// JNI implementation of the host bridge and the native message entry point.
#include "engine/host/JniHostBridge.h"

#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"

namespace engine {

namespace {

// Makes host calls through JNI and takes messages back from Java. The constructor resolves the
// classes and the activity field once and registers the native entry point; callStatic() then
// derives a signature from the argument types, finds the method in a cache or looks it up,
// converts the arguments, appends the activity and makes the call. checkException() clears Java
// exceptions between steps, because JNI permits few calls while one is pending. In the other
// direction nativeSendMessage() only fills the HostMessages queue and needs no bridge object.
std::string slashed(std::string name) {
    for (char& c : name)
        if (c == '.') c = '/';
    return name;
}

// A null string gives an empty one. The characters are copied before the release, after which the
// VM's pointer is no longer valid.
std::string javaText(JNIEnv* e, jstring s) {
    if (!s) return {};
    const char* chars = e->GetStringUTFChars(s, nullptr);
    if (!chars) return {};
    std::string out(chars);
    e->ReleaseStringUTFChars(s, chars);
    return out;
}

// Java: static native void sendMessage(String object, String method, String text). Any thread.
void JNICALL nativeSendMessage(JNIEnv* e, jclass, jstring object, jstring method, jstring text) {
    // Only the object and method are required; a null text passes and arrives as an empty string.
    if (!object || !method) {
        Log::warning("host message without an object or method name dropped");
        return;
    }
    HostMessages::post(javaText(e, object), javaText(e, method), javaText(e, text));
}

} // namespace

// The struct's own defaults serve as fallbacks. With no "playerClass" setting the name stays
// empty, which the constructor logs and treats as having no activity.
JniHostConfig jniHostConfigFromSettings() {
    JniHostConfig c;
    c.playerClass = Settings::getString("playerClass", c.playerClass);
    c.activityClass = Settings::getString("hostActivityClass", c.activityClass);
    return c;
}

// For (true, 1.5f) and android.app.Activity the result is "(ZFLandroid/app/Activity;)V"; with no
// arguments only the activity remains between the parentheses. The case numbers follow the order
// of types in HostArg, so the two must change together.
std::string jniSignature(const HostArgs& args, const std::string& activityClass) {
    std::string sig = "(";
    for (const HostArg& a : args) {
        switch (a.index()) {
        case 0: sig += "I"; break;
        case 1: sig += "F"; break;
        case 2: sig += "Z"; break;
        default: sig += "Ljava/lang/String;"; break;
        }
    }
    return sig + "L" + slashed(activityClass) + ";)V";
}

JniHostBridge::JniHostBridge(JavaVM* vm, JniHostConfig config) : vm_(vm), config_(std::move(config)) {
    JNIEnv* e = env();
    if (!e) return;
    // FindClass gives a local reference, valid only in the current native frame and thread. The
    // members outlive both, so a global reference is made and the local one dropped.
    auto global = [&](const std::string& name) -> jclass {
        jclass local = e->FindClass(slashed(name).c_str());
        if (checkException(e, "finding class " + name) || !local) {
            Log::error("host bridge: Java class '" + name + "' not found");
            return nullptr;
        }
        auto g = static_cast<jclass>(e->NewGlobalRef(local));
        e->DeleteLocalRef(local);
        return g;
    };
    jclass bridge = global(config_.bridgeClass);
    if (config_.playerClass.empty()) {
        Log::error("host bridge: no player class set; calls pass no activity");
    } else {
        playerClass_ = global(config_.playerClass);
    }
    if (playerClass_) {
        std::string fieldSig = "L" + slashed(config_.activityClass) + ";";
        activityField_ = e->GetStaticFieldID(playerClass_, config_.activityField.c_str(), fieldSig.c_str());
        if (checkException(e, "finding the activity field") || !activityField_) {
            activityField_ = nullptr;
            Log::error("host bridge: static field " + config_.activityField + " of type " + config_.activityClass +
                       " not found in " + config_.playerClass);
        }
        if (!config_.messageMethod.empty()) {
            // The descriptor must match the parameters of nativeSendMessage(): three strings,
            // returning void. The casts are there because the JDK's jni.h declares these fields as
            // plain char*.
            JNINativeMethod m{const_cast<char*>(config_.messageMethod.c_str()),
                              const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"),
                              reinterpret_cast<void*>(&nativeSendMessage)};
            if (e->RegisterNatives(playerClass_, &m, 1) != JNI_OK || checkException(e, "registering natives"))
                Log::error("host bridge: could not register native " + config_.messageMethod + " on " +
                           config_.playerClass);
        }
    }
    // ok() reflects this class alone. A missing player class or activity field leaves it true, and
    // calls then pass a null activity.
    bridgeClass_ = bridge;
}

JniHostBridge::~JniHostBridge() {
    JNIEnv* e = env();
    if (!e) return;
    if (bridgeClass_) e->DeleteGlobalRef(bridgeClass_);
    if (playerClass_) {
        // Unregistering needs the class reference, so it comes before the delete. It removes the
        // native methods registered on the class as a whole, not just messageMethod.
        if (!config_.messageMethod.empty()) e->UnregisterNatives(playerClass_);
        e->DeleteGlobalRef(playerClass_);
    }
}

// A JNIEnv belongs to one thread, so it is fetched for each use and not stored. A thread unknown
// to the VM is attached first; a null VM takes the error path.
JNIEnv* JniHostBridge::env() {
    void* e = nullptr;
    jint r = vm_ ? vm_->GetEnv(&e, JNI_VERSION_1_6) : JNI_ERR;
    if (r == JNI_EDETACHED && vm_->AttachCurrentThread(&e, nullptr) == JNI_OK) r = JNI_OK;
    if (r != JNI_OK) {
        Log::error("host bridge: no Java environment on this thread");
        return nullptr;
    }
    return static_cast<JNIEnv*>(e);
}

// The throwable must be fetched before the clear, which would lose it, and the clear must precede
// FindClass and toString(), which may not run with an exception pending. If toString() itself
// throws, that exception is cleared too and the placeholder text is logged.
bool JniHostBridge::checkException(JNIEnv* e, const std::string& where) {
    if (!e->ExceptionCheck()) return false;
    jthrowable t = e->ExceptionOccurred();
    e->ExceptionClear();
    std::string text = "(no description)";
    if (t) {
        jclass throwable = e->FindClass("java/lang/Throwable");
        jmethodID toString = throwable ? e->GetMethodID(throwable, "toString", "()Ljava/lang/String;") : nullptr;
        if (toString) {
            auto s = static_cast<jstring>(e->CallObjectMethod(t, toString));
            if (e->ExceptionCheck())
                e->ExceptionClear();
            else
                text = javaText(e, s);
            if (s) e->DeleteLocalRef(s);
        } else if (e->ExceptionCheck()) {
            e->ExceptionClear();
        }
        if (throwable) e->DeleteLocalRef(throwable);
        e->DeleteLocalRef(t);
    }
    Log::error("host bridge: Java exception while " + where + ": " + text);
    return true;
}

bool JniHostBridge::callStatic(const std::string& method, const HostArgs& args) {
    if (!bridgeClass_) {
        Log::error("host bridge: call " + method + " skipped, the bridge class was not found");
        return false;
    }
    JNIEnv* e = env();
    if (!e) return false;
    std::string sig = jniSignature(args, config_.activityClass);
    // Java methods can be overloaded, so the name alone is not enough: the same name called with
    // an int and with a String needs two method ids.
    std::string key = method + sig;
    auto it = methods_.find(key);
    if (it == methods_.end()) {
        jmethodID id = e->GetStaticMethodID(bridgeClass_, method.c_str(), sig.c_str());
        if (e->ExceptionCheck()) e->ExceptionClear(); // NoSuchMethodError: reported below
        // A null id is stored as well, so a missing method is looked up once but still logged on
        // each call.
        it = methods_.emplace(key, id).first;
    }
    if (!it->second) {
        Log::error("host bridge: static method " + method + sig + " not found in " + config_.bridgeClass);
        return false;
    }

    // The extra slot is for the activity. jvalue is a union, so the member written below must
    // agree with the letter jniSignature() chose for that argument.
    std::vector<jvalue> values(args.size() + 1);
    // Local references made here are released by hand after the call; native code that does not
    // soon return to Java would otherwise pile them up.
    std::vector<jobject> locals;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const HostArg& a = args[i];
        if (auto* v = std::get_if<std::int32_t>(&a))
            values[i].i = *v;
        else if (auto* f = std::get_if<float>(&a))
            values[i].f = *f;
        else if (auto* b = std::get_if<bool>(&a))
            values[i].z = *b ? JNI_TRUE : JNI_FALSE;
        else {
            jstring s = e->NewStringUTF(std::get<std::string>(a).c_str());
            // When the string cannot be made the Java method is not called, and the strings
            // created for earlier arguments are released first.
            if (checkException(e, "making a string for " + method)) {
                for (jobject o : locals) e->DeleteLocalRef(o);
                return false;
            }
            values[i].l = s;
            locals.push_back(s);
        }
    }
    // The activity is read afresh for every call: the host may replace it at any time.
    jobject activity = activityField_ ? e->GetStaticObjectField(playerClass_, activityField_) : nullptr;
    if (activity) locals.push_back(activity);
    values[args.size()].l = activity;

    e->CallStaticVoidMethodA(bridgeClass_, it->second, values.data());
    // A void call has no result to inspect, so a pending exception is the sign of failure.
    bool failed = checkException(e, "calling " + method);
    for (jobject o : locals) e->DeleteLocalRef(o);
    return !failed;
}

} // namespace engine
