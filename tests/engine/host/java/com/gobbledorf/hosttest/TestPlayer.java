// Stand-in for the host's player class in JVM tests: the current activity, and the native
// entry point that sends a message to a named scene object (registered by the engine).
package com.gobbledorf.hosttest;

public class TestPlayer {
    public static TestActivity currentActivity = new TestActivity("main");

    public static native void sendMessage(String objectName, String method, String text);
}
