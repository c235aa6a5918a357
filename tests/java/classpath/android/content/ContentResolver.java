package android.content;

/** Test stand-in: carries the secure settings that Settings.Secure.getString reads. */
public final class ContentResolver {
    final String androidId;
    /** The names asked for, in order, so tests can see what was read. */
    public final java.util.List<String> asked = new java.util.ArrayList<>();

    public ContentResolver(String androidId) {
        this.androidId = androidId;
    }

    public String lookUp(String name) {
        asked.add(name);
        return "android_id".equals(name) ? androidId : null;
    }
}
