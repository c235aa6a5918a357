package com.frostvale.game;

import android.app.Activity;
import android.app.AlertDialog;
import android.content.DialogInterface;

import java.util.concurrent.Executor;
import java.util.concurrent.atomic.AtomicInteger;

/**
 * The platform alert the native library asks for.
 *
 * <p>{@link #showNativeAlert} is called by the library on its frame-loop thread. It returns the
 * new alert's id at once and shows the dialog on the UI thread. When the player closes the
 * dialog, {@link #alertDidDismiss} reports the id and the dialog button constant on the
 * frame-loop thread, through the executor the activity set with {@link #attach}.
 *
 * <p>Titles and buttons: the first title goes on the negative button, the second on the
 * positive one and the third on the neutral one, so that a question asked as ("No", "Yes")
 * confirms only on "Yes". An empty title shows no button. Closing the dialog without a button
 * (back key, touch outside) reports the negative button.
 */
public final class NativeAlert {
    private static final AtomicInteger lastId = new AtomicInteger();
    private static volatile Activity activity;
    private static volatile Executor gameThread;

    private NativeAlert() {}

    /**
     * Sets the activity that shows the dialogs and the executor that runs a task on the game's
     * frame-loop thread. With no executor the report runs on the UI thread, which is right only
     * when the frame loop runs there too.
     */
    public static void attach(Activity host, Executor frameLoop) {
        activity = host;
        gameThread = frameLoop;
    }

    /** Shows an alert; returns its id, or null when no activity is attached. */
    public static String showNativeAlert(final String title, final String message, final String first,
                                         final String second, final String third) {
        final Activity host = activity;
        if (host == null) return null;
        final String id = "alert-" + lastId.incrementAndGet();
        host.runOnUiThread(new Runnable() {
            @Override
            public void run() {
                show(host, id, title, message, first, second, third);
            }
        });
        return id;
    }

    private static void show(Activity host, final String id, String title, String message, String first,
                             String second, String third) {
        final boolean[] reported = {false};
        final DialogInterface.OnClickListener onButton = new DialogInterface.OnClickListener() {
            @Override
            public void onClick(DialogInterface dialog, int which) {
                reported[0] = true;
                report(id, which);
            }
        };
        AlertDialog.Builder builder = new AlertDialog.Builder(host).setTitle(title).setMessage(message);
        if (first != null && !first.isEmpty()) builder.setNegativeButton(first, onButton);
        if (second != null && !second.isEmpty()) builder.setPositiveButton(second, onButton);
        if (third != null && !third.isEmpty()) builder.setNeutralButton(third, onButton);
        builder.setOnDismissListener(new DialogInterface.OnDismissListener() {
            @Override
            public void onDismiss(DialogInterface dialog) {
                if (!reported[0]) report(id, DialogInterface.BUTTON_NEGATIVE);
            }
        });
        builder.show();
    }

    private static void report(final String id, final int which) {
        Executor frameLoop = gameThread;
        Runnable task = new Runnable() {
            @Override
            public void run() {
                alertDidDismiss(id, which);
            }
        };
        if (frameLoop != null) {
            frameLoop.execute(task);
        } else {
            task.run();
        }
    }

    /** Implemented by the native library: the alert {@code id} was closed with {@code button}. */
    static native void alertDidDismiss(String id, int button);
}
