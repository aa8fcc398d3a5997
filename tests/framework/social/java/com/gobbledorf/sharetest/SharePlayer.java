// Stand-in player class for the share-sheet tests: holds the current activity, or none.
package com.gobbledorf.sharetest;

public class SharePlayer {
    public static ShareActivity currentActivity = new ShareActivity();

    public static void setActivity(boolean present) {
        currentActivity = present ? new ShareActivity() : null;
    }
}
