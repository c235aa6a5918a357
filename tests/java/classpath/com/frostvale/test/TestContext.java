package com.frostvale.test;

import android.content.ContentResolver;
import android.content.Context;

/** A context with a content resolver and removeSplash(), recording what the library does. */
public final class TestContext extends Context {
    private final ContentResolver resolver;
    private final boolean splashThrows;
    public int removeSplashCalls;

    /** androidId: the secure setting's value (may be null); withResolver false: no resolver. */
    public TestContext(String androidId, boolean withResolver, boolean splashThrows) {
        this.resolver = withResolver ? new ContentResolver(androidId) : null;
        this.splashThrows = splashThrows;
    }

    public ContentResolver getContentResolver() {
        return resolver;
    }

    public void removeSplash() {
        ++removeSplashCalls;
        if (splashThrows) throw new IllegalStateException("splash already gone");
    }
}
