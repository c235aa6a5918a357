package com.frostvale.test;

/**
 * Loaded by the boot class loader, which sees none of the test's classes. Native code run
 * inside run() finds classes the way code called from such a class does on Android when the
 * application's classes are out of its loader's reach.
 */
public final class BootProbe {
    private BootProbe() {}

    /** Runs the task the test registered for it. */
    public static native void run();
}
