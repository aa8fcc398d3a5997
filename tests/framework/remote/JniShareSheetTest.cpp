// The Android share sheet against stand-in Java classes in an in-process JVM (its own test
// binary: one JVM per process): the intent calls in order, and no activity.
#include <gtest/gtest.h>

#include <jni.h>

#include <stdexcept>

#include "engine/core/Log.h"
#include "framework/remote/JniShareSheet.h"

namespace {

// The first call creates the JVM and later calls return the same one, which env() then asks for
// the JNI environment. Each test sets the Java activity state with setActivity, shares a link
// through a new sheet(), then reads the recorded calls with takeIntentLog. The activity state
// lives in Java statics, so it carries over from one test to the next.
JavaVM* testJvm() {
    static JavaVM* vm = [] {
        // Static, so the characters that optionString points at outlive this lambda.
        static std::string classPath = std::string("-Djava.class.path=") + GD_SHARE_JAVA_CLASSES;
        JavaVMOption options[2];
        options[0].optionString = const_cast<char*>(classPath.c_str());
        // Reduces the JVM's use of operating system signals, leaving them to the test process.
        options[1].optionString = const_cast<char*>("-Xrs");
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = 2;
        args.options = options;
        JavaVM* created = nullptr;
        JNIEnv* env = nullptr;
        // A throw here leaves the static vm uninitialised, so the next testJvm() call would try
        // again.
        if (JNI_CreateJavaVM(&created, reinterpret_cast<void**>(&env), &args) != JNI_OK)
            throw std::runtime_error("JNI_CreateJavaVM failed");
        return created;
    }();
    return vm;
}

// GetEnv gives an environment only on a thread attached to the JVM. The thread that created it is
// attached, so the tests must run there.
JNIEnv* env() {
    void* e = nullptr;
    testJvm()->GetEnv(&e, JNI_VERSION_1_6);
    return static_cast<JNIEnv*>(e);
}

std::string takeIntentLog() {
    jclass c = env()->FindClass("android/content/Intent");
    auto s = static_cast<jstring>(env()->CallStaticObjectMethod(c, env()->GetStaticMethodID(c, "take", "()Ljava/lang/String;")));
    const char* chars = env()->GetStringUTFChars(s, nullptr);
    // Copied before the release, since chars is invalid after it.
    std::string out(chars);
    env()->ReleaseStringUTFChars(s, chars);
    return out;
}

// FindClass wants slashes in the class name, while the sheet's configuration takes the same name
// with dots.
void setActivity(bool present) {
    jclass c = env()->FindClass("com/gobbledorf/sharetest/SharePlayer");
    env()->CallStaticVoidMethod(c, env()->GetStaticMethodID(c, "setActivity", "(Z)V"), present ? JNI_TRUE : JNI_FALSE);
}

gd::JniShareSheet sheet() {
    gd::JniShareConfig c;
    c.playerClass = "com.gobbledorf.sharetest.SharePlayer";
    c.activityClass = "com.gobbledorf.sharetest.ShareActivity";
    return gd::JniShareSheet(testJvm(), c, nullptr);
}

} // namespace

TEST(JniShareSheet, BuildsTheSendIntentAndStartsTheChooser) {
    setActivity(true);
    // The result is dropped. The read is there so that the exact comparison below sees just the
    // calls of this share.
    takeIntentLog();
    EXPECT_TRUE(sheet().shareLink("https://share.example/g?x=1"));
    EXPECT_EQ(takeIntentLog(),
              "new intent1\n"
              "intent1.setAction android.intent.action.SEND\n"
              "intent1.setType text/plain\n"
              "intent1.putExtra android.intent.extra.SUBJECT https://share.example/g?x=1\n"
              "intent1.putExtra android.intent.extra.TEXT https://share.example/g?x=1\n"
              "new intent2\n"
              "createChooser intent1 \"Share Via\" -> intent2\n"
              "startActivity intent2\n");
}

TEST(JniShareSheet, NoActivityOrPlayerClassFailsWithALogLine) {
    setActivity(false);
    engine::LogCapture cap;
    EXPECT_FALSE(sheet().shareLink("https://share.example/"));
    EXPECT_TRUE(cap.containsPart("no current activity"));
    EXPECT_EQ(takeIntentLog().find("startActivity"), std::string::npos);
    // Puts the activity back, so the missing player class is what makes the next share fail, and
    // no later test inherits the absent activity.
    setActivity(true);

    gd::JniShareConfig wrong;
    wrong.playerClass = "com.gobbledorf.sharetest.Missing";
    EXPECT_FALSE(gd::JniShareSheet(testJvm(), wrong, nullptr).shareLink("https://share.example/"));
    EXPECT_TRUE(cap.containsPart("the player class"));
}
