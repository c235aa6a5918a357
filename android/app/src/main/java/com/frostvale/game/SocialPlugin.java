package com.frostvale.game;

import java.util.LinkedHashMap;
import java.util.Map;
import java.util.concurrent.Executor;

/**
 * The social plug-in the native library calls for a social sign-in.
 *
 * <p>The library calls the static methods below on its frame-loop thread. They hand the work to
 * the {@link Provider} that the app's build installs with {@link #attach} (an adapter over the
 * social network's own SDK, which this project does not ship). The provider reports its outcomes
 * with {@link #reportLogin}, {@link #reportPermission} and {@link #reportApi}, from any thread;
 * the reports reach the library on the frame-loop thread through the executor given to attach.
 *
 * <p>Without a provider every login fails at once with {@link #NOT_AVAILABLE}, so the player
 * hears why instead of waiting for an answer that cannot come.
 */
public final class SocialPlugin {
    /** What the library hears when no social sign-in can be reached. */
    public static final String NOT_AVAILABLE = "Social sign-in is not available on this device";

    /** An adapter over a social network's SDK. */
    public interface Provider {
        void init();

        boolean isLoggedIn();

        /** Starts a login; the outcome goes to {@link SocialPlugin#reportLogin}. */
        void login();

        String[] getPermissionList();

        /** Asks for read permissions; the outcome goes to {@link SocialPlugin#reportPermission}. */
        void requestReadPermissions(String[] permissions);

        /** A Graph call; the reply's JSON text goes to {@link SocialPlugin#reportApi}. */
        void api(String path, String method, Map<String, String> params, String tag);

        String getUserID();

        String getAccessToken();
    }

    private static volatile Provider provider;
    private static volatile Executor gameThread;

    private SocialPlugin() {}

    /**
     * Installs the provider and the executor that runs a task on the game's frame-loop thread.
     * With no executor the reports run on the thread that makes them, which is right only when
     * that is the frame-loop thread.
     */
    public static void attach(Provider social, Executor frameLoop) {
        provider = social;
        gameThread = frameLoop;
    }

    static void init() {
        Provider social = provider;
        if (social != null) social.init();
    }

    static boolean isLoggedIn() {
        Provider social = provider;
        return social != null && social.isLoggedIn();
    }

    static void login() {
        Provider social = provider;
        if (social == null) {
            reportLogin(false, NOT_AVAILABLE);
            return;
        }
        social.login();
    }

    static String[] getPermissionList() {
        Provider social = provider;
        return social == null ? new String[0] : social.getPermissionList();
    }

    static void requestReadPermissions(String[] permissions) {
        Provider social = provider;
        if (social == null) {
            reportPermission(false, NOT_AVAILABLE);
            return;
        }
        social.requestReadPermissions(permissions);
    }

    /** The parameters come as keys and values, alternating, in the order they are to be sent. */
    static void api(String path, String method, String[] keysAndValues, String tag) {
        Provider social = provider;
        if (social == null) return;
        Map<String, String> params = new LinkedHashMap<>();
        for (int k = 0; k + 1 < keysAndValues.length; k += 2) params.put(keysAndValues[k], keysAndValues[k + 1]);
        social.api(path, method, params, tag);
    }

    static String getUserID() {
        Provider social = provider;
        return social == null ? "" : social.getUserID();
    }

    static String getAccessToken() {
        Provider social = provider;
        return social == null ? "" : social.getAccessToken();
    }

    /** The login's outcome; message "cancelled" when the player cancelled it. */
    public static void reportLogin(final boolean ok, final String message) {
        onGameThread(new Runnable() {
            @Override
            public void run() {
                onLoginResult(ok, message);
            }
        });
    }

    /** The permission request's outcome; message "cancelled" when the player cancelled it. */
    public static void reportPermission(final boolean ok, final String message) {
        onGameThread(new Runnable() {
            @Override
            public void run() {
                onPermissionResult(ok, message);
            }
        });
    }

    /** A Graph call's reply as JSON text, with the call's tag. */
    public static void reportApi(final String tag, final String json) {
        onGameThread(new Runnable() {
            @Override
            public void run() {
                onApiResult(tag, json);
            }
        });
    }

    private static void onGameThread(Runnable task) {
        Executor frameLoop = gameThread;
        if (frameLoop != null) {
            frameLoop.execute(task);
        } else {
            task.run();
        }
    }

    static native void onLoginResult(boolean ok, String message);

    static native void onPermissionResult(boolean ok, String message);

    static native void onApiResult(String tag, String json);
}
