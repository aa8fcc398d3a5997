// The Android share sheet against stand-in Java classes in an in-process JVM (its own test
// binary: one JVM per process): the intent calls in order, and no activity.
#include <gtest/gtest.h>

#include <jni.h>

#include "engine/core/Log.h"
#include "framework/social/JniShareSheet.h"
#include "tests/engine/host/JvmTestSupport.h"

namespace {

// Tests drive the sheet from C++ and observe it through Java: setActivity prepares the static
// player state, sheet() builds a fresh object on the shared test JVM, and takeIntentLog fetches
// what the Intent class recorded. The order matters, because both the activity state and the log
// outlive a single test.
JNIEnv* env() { return gdtest::testEnv(); }

// Calls a static Java method without arguments that returns a String, and turns the result into a
// C++ string.
std::string takeIntentLog() {
    jclass c = env()->FindClass("android/content/Intent");
    auto s = static_cast<jstring>(
        env()->CallStaticObjectMethod(c, env()->GetStaticMethodID(c, "take", "()Ljava/lang/String;")));
    const char* chars = env()->GetStringUTFChars(s, nullptr);
    // The copy must come before the release, which ends the life of chars.
    std::string out(chars);
    env()->ReleaseStringUTFChars(s, chars);
    return out;
}

void setActivity(bool present) {
    jclass c = env()->FindClass("com/gobbledorf/sharetest/SharePlayer");
    // The signature (Z)V means one boolean argument and no result; a signature that does not match
    // would make the method lookup fail.
    env()->CallStaticVoidMethod(c, env()->GetStaticMethodID(c, "setActivity", "(Z)V"), present ? JNI_TRUE : JNI_FALSE);
}

gd::JniShareSheet sheet() {
    gd::JniShareConfig c;
    c.playerClass = "com.gobbledorf.sharetest.SharePlayer";
    c.activityClass = "com.gobbledorf.sharetest.ShareActivity";
    return gd::JniShareSheet(gdtest::testJvm(), c, nullptr);
}

} // namespace

TEST(JniShareSheet, BuildsTheSendIntentAndStartsTheChooser) {
    setActivity(true);
    // Reads off earlier entries, so that the full-text comparison covers this share alone.
    takeIntentLog();
    EXPECT_TRUE(sheet().shareLink("https://share.example/g?x=1"));
    EXPECT_EQ(takeIntentLog(), "new intent1\n"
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
    // The failed share must also have stopped before starting anything, which the false result
    // alone would not show.
    EXPECT_EQ(takeIntentLog().find("startActivity"), std::string::npos);
    // With the activity present again, the second failure can come from the class name.
    setActivity(true);

    gd::JniShareConfig wrong;
    wrong.playerClass = "com.gobbledorf.sharetest.Missing";
    EXPECT_FALSE(gd::JniShareSheet(gdtest::testJvm(), wrong, nullptr).shareLink("https://share.example/"));
    EXPECT_TRUE(cap.containsPart("the player class"));
}
