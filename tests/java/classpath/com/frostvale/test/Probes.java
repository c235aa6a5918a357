package com.frostvale.test;

import java.lang.ref.WeakReference;

/** What the JNI tests ask the VM about objects and threads. */
public final class Probes {
    private Probes() {}

    public static WeakReference<Object> weak(Object target) {
        return new WeakReference<>(target);
    }

    /** True when the weakly held object is gone after full collections. */
    public static boolean collected(WeakReference<?> ref) {
        for (int round = 0; round < 5 && ref.get() != null; ++round) System.gc();
        return ref.get() == null;
    }

    /** How many live threads carry the name. */
    public static int threadsNamed(String name) {
        int count = 0;
        for (Thread thread : Thread.getAllStackTraces().keySet()) {
            if (thread.isAlive() && name.equals(thread.getName())) ++count;
        }
        return count;
    }
}
