// Stand-in host activity for the share-sheet tests: records the intents it is asked to start.
package com.gobbledorf.sharetest;

import android.content.Intent;

public class ShareActivity {
    public void startActivity(Intent intent) {
        Intent.log.append("startActivity ").append(intent.name).append('\n');
    }
}
