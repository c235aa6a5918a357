package com.frostvale.test;

import com.frostvale.game.SocialPlugin;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;

/** A social provider the JNI tests play: it records the calls and answers when told to. */
public final class ScriptedSocialProvider implements SocialPlugin.Provider {
    public final List<String> calls = new ArrayList<>();
    public boolean loggedIn;
    public String[] granted = new String[0];
    public String failOn = "";
    public Map<String, String> graphParams;

    /** Installs a new provider (or none) with no executor: reports run on the calling thread. */
    public static ScriptedSocialProvider install(boolean withProvider) {
        ScriptedSocialProvider provider = withProvider ? new ScriptedSocialProvider() : null;
        SocialPlugin.attach(provider, null);
        return provider;
    }

    private void called(String name) {
        calls.add(name);
        if (name.equals(failOn)) throw new IllegalStateException(name + " refused");
    }

    @Override
    public void init() {
        called("init");
    }

    @Override
    public boolean isLoggedIn() {
        called("isLoggedIn");
        return loggedIn;
    }

    @Override
    public void login() {
        called("login");
    }

    @Override
    public String[] getPermissionList() {
        called("getPermissionList");
        return granted;
    }

    @Override
    public void requestReadPermissions(String[] permissions) {
        called("requestReadPermissions:" + String.join(",", permissions));
    }

    @Override
    public void api(String path, String method, Map<String, String> params, String tag) {
        called("api:" + path + ":" + method + ":" + tag);
        graphParams = params;
    }

    @Override
    public String getUserID() {
        return "fb-42";
    }

    @Override
    public String getAccessToken() {
        return "fb-access";
    }

    /** The social network's answers, as the SDK adapter would report them. */
    public static void answerLogin(boolean ok, String message) {
        SocialPlugin.reportLogin(ok, message);
    }

    public static void answerApi(String tag, String json) {
        SocialPlugin.reportApi(tag, json);
    }
}
