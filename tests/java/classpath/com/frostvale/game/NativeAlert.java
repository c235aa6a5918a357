package com.frostvale.game;

import java.util.ArrayList;
import java.util.List;

/**
 * Test stand-in for the app's alert class: the same showNativeAlert and alertDidDismiss, with a
 * record of what was shown instead of a dialog.
 */
public final class NativeAlert {
    /** Every alert shown, as {title, message, first, second, third}. */
    public static final List<String[]> shown = new ArrayList<>();
    /** When set, showNativeAlert answers this id instead of a new one (null: no id). */
    public static boolean fixedId;
    public static String fixedIdValue;
    /** When set, showNativeAlert throws. */
    public static boolean fail;
    private static int lastId;

    private NativeAlert() {}

    public static String showNativeAlert(String title, String message, String first, String second, String third) {
        if (fail) throw new IllegalStateException("no activity");
        shown.add(new String[] {title, message, first, second, third});
        return fixedId ? fixedIdValue : "alert-" + (++lastId);
    }

    /** The player's answer, as the dialog listener would report it. */
    public static void dismiss(String id, int button) {
        alertDidDismiss(id, button);
    }

    public static void reset() {
        shown.clear();
        fixedId = false;
        fixedIdValue = null;
        fail = false;
    }

    static native void alertDidDismiss(String id, int button);
}
