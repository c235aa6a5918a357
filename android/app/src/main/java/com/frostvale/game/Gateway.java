package com.frostvale.game;

import android.content.Context;

/**
 * Hands the native library the Android context it reads the device id through and calls
 * {@code removeSplash()} on. The activity calls {@link #initialize} once it exists, before the
 * game shows any sign-in screen; a later call replaces the context kept by the library.
 */
public final class Gateway {
    /** Keeps a global reference to {@code context} in the library (the previous one is released). */
    public native void initialize(Context context);
}
