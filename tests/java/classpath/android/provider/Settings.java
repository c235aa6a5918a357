package android.provider;

import android.content.ContentResolver;

/** Test stand-in for Android's settings provider. */
public final class Settings {
    private Settings() {}

    public static final class Secure {
        private Secure() {}

        /** The setting's value from the resolver; null when it has none. */
        public static String getString(ContentResolver resolver, String name) {
            return resolver.lookUp(name);
        }
    }
}
