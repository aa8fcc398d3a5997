// Recording host bridge class for JVM tests: every static method the game calls, each recording
// its name, argument types and values and the activity it was given. Tests read the record
// through take(), make the next call throw with throwNext, and have showVideoAds answer from
// another thread with videoAnswer.
package com.korvangames.vexilandroid;

import com.gobbledorf.hosttest.TestActivity;
import com.gobbledorf.hosttest.TestPlayer;
import java.util.ArrayList;
import java.util.List;

public class JarClass {
    private static final List<String> calls = new ArrayList<>();
    private static final List<Thread> workers = new ArrayList<>();
    public static boolean throwNext = false;
    public static String videoAnswer = null;

    private static synchronized void record(String method, TestActivity activity, String... args) {
        calls.add(method + "(" + String.join(", ", args) + ") @" + (activity == null ? "null" : activity.name));
        if (throwNext) {
            throwNext = false;
            throw new IllegalStateException("host failure in " + method);
        }
    }

    private static String i(int v) { return "int " + v; }
    private static String f(float v) { return "float " + v; }
    private static String z(boolean v) { return "boolean " + v; }
    private static String s(String v) { return "String \"" + v + "\""; }

    public static synchronized String take() {
        String out = String.join("\n", calls);
        calls.clear();
        return out;
    }

    public static void joinWorkers() throws InterruptedException {
        List<Thread> copy;
        synchronized (JarClass.class) {
            copy = new ArrayList<>(workers);
            workers.clear();
        }
        for (Thread t : copy) t.join();
    }

    public static void initialize(TestActivity a) { record("initialize", a); }
    public static void showIntrestitial(int type, TestActivity a) { record("showIntrestitial", a, i(type)); }
    public static void showBanner(boolean top, TestActivity a) { record("showBanner", a, z(top)); }
    public static void hideBanner(boolean top, TestActivity a) { record("hideBanner", a, z(top)); }
    public static void showVideoAds(TestActivity a) {
        record("showVideoAds", a);
        final String answer = videoAnswer;
        if (answer != null) {
            Thread t = new Thread(() -> TestPlayer.sendMessage("ExternalInterfaceHandler", "Receiver", answer));
            synchronized (JarClass.class) { workers.add(t); }
            t.start();
        }
    }
    public static void submitScore(int board, int score, TestActivity a) { record("submitScore", a, i(board), i(score)); }
    public static void submitScore(int board, float score, TestActivity a) { record("submitScore", a, i(board), f(score)); }
    public static void unlockAchievement(int id, TestActivity a) { record("unlockAchievement", a, i(id)); }
    public static void incrementAchievement(int id, int p, TestActivity a) { record("incrementAchievement", a, i(id), i(p)); }
    public static void showLeaderBoards(TestActivity a) { record("showLeaderBoards", a); }
    public static void showAchievements(TestActivity a) { record("showAchievements", a); }
    public static void vibrate(int ms, TestActivity a) { record("vibrate", a, i(ms)); }
    public static void showPopUp(String title, String message, TestActivity a) { record("showPopUp", a, s(title), s(message)); }
    public static void showExitPopUp(TestActivity a) { record("showExitPopUp", a); }
    public static void rateApp(TestActivity a) { record("rateApp", a); }
    public static void shareScreen(TestActivity a) { record("shareScreen", a); }
    public static void submitFlurryEvent(String key, TestActivity a) { record("submitFlurryEvent", a, s(key)); }
    public static void like(TestActivity a) { record("like", a); }
    public static void follow(TestActivity a) { record("follow", a); }
    public static void moreGames(TestActivity a) { record("moreGames", a); }
    public static void localNotification(String fire, String message, int number, TestActivity a) {
        record("localNotification", a, s(fire), s(message), i(number));
    }
    public static void cancellocalNotification(boolean all, TestActivity a) { record("cancellocalNotification", a, z(all)); }
    public static void shareScore(int board, int score, TestActivity a) { record("shareScore", a, i(board), i(score)); }
    public static void shareScore(int board, float score, TestActivity a) { record("shareScore", a, i(board), f(score)); }
    public static void analyticsEvent(String name, TestActivity a) { record("analyticsEvent", a, s(name)); }
    public static void analyticsScreen(String name, TestActivity a) { record("analyticsScreen", a, s(name)); }
    public static void gameServicesLogin(TestActivity a) { record("gameServicesLogin", a); }
    public static void gameServicesLogout(TestActivity a) { record("gameServicesLogout", a); }
}
