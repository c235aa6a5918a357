package com.frostvale.game;

import java.util.concurrent.Executor;

/**
 * The system's back key, handed to the native library as the game's back action: it pauses a
 * running race or range, answers an overlay, leaves a screen, and on the main menu asks whether
 * to leave the game. The activity calls {@link #press} from {@code onBackPressed} instead of
 * finishing; the library hears it on its frame-loop thread, through the executor set with
 * {@link #attach} (without one, on the calling thread).
 */
public final class BackKey {
    private static volatile Executor gameThread;

    private BackKey() {}

    /** Sets the executor that runs a task on the game's frame-loop thread. */
    public static void attach(Executor frameLoop) {
        gameThread = frameLoop;
    }

    /** The back key was pressed and released. */
    public static void press() {
        Executor frameLoop = gameThread;
        Runnable task = new Runnable() {
            @Override
            public void run() {
                pressed();
            }
        };
        if (frameLoop != null) {
            frameLoop.execute(task);
        } else {
            task.run();
        }
    }

    /** Implemented by the native library: a press and release of the back key. */
    static native void pressed();
}
