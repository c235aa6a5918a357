package com.frostvale.game;

import android.app.Activity;
import android.graphics.Color;
import android.os.Bundle;
import android.view.View;
import android.view.ViewGroup;
import android.widget.FrameLayout;

/**
 * The game's activity: loads the native library, hands it the context and shows a splash view
 * until the library reports that its first interactive screen has loaded.
 */
public class MainActivity extends Activity {
    static {
        System.loadLibrary("frostvale");
    }

    private FrameLayout root;
    private View splash;

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        super.onCreate(savedInstanceState);
        root = new FrameLayout(this);
        splash = new View(this);
        splash.setBackgroundColor(Color.WHITE);
        root.addView(splash, new FrameLayout.LayoutParams(ViewGroup.LayoutParams.MATCH_PARENT,
                ViewGroup.LayoutParams.MATCH_PARENT));
        setContentView(root);

        new Gateway().initialize(this);
        // The game's view, and with it the executor onto the frame-loop thread, comes with the
        // engine's Android start; until then alert reports run on the UI thread.
        NativeAlert.attach(this, null);
    }

    /** The back key is the game's own back (it asks before leaving), not the end of the activity. */
    @Override
    public void onBackPressed() {
        BackKey.press();
    }

    /** Called by the library (any thread) when the splash screen may go. */
    public void removeSplash() {
        runOnUiThread(new Runnable() {
            @Override
            public void run() {
                if (splash != null) {
                    root.removeView(splash);
                    splash = null;
                }
            }
        });
    }
}
