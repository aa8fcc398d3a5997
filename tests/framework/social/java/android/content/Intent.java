// Stand-in for the platform's Intent in the share-sheet tests: the same members the game calls,
// recording each call.
package android.content;

public class Intent {
    public static final String ACTION_SEND = "android.intent.action.SEND";
    public static final String EXTRA_SUBJECT = "android.intent.extra.SUBJECT";
    public static final String EXTRA_TEXT = "android.intent.extra.TEXT";
    public static final StringBuilder log = new StringBuilder();
    private static int made = 0;
    public final String name;

    public Intent() {
        made += 1;
        name = "intent" + made;
        log.append("new ").append(name).append('\n');
    }

    public Intent setAction(String action) {
        log.append(name).append(".setAction ").append(action).append('\n');
        return this;
    }

    public Intent setType(String type) {
        log.append(name).append(".setType ").append(type).append('\n');
        return this;
    }

    public Intent putExtra(String key, String value) {
        log.append(name).append(".putExtra ").append(key).append(' ').append(value).append('\n');
        return this;
    }

    public static Intent createChooser(Intent target, CharSequence title) {
        Intent chooser = new Intent();
        log.append("createChooser ").append(target.name).append(" \"").append(title).append("\" -> ")
           .append(chooser.name).append('\n');
        return chooser;
    }

    public static String take() {
        String s = log.toString();
        log.setLength(0);
        made = 0;
        return s;
    }
}
