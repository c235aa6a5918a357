#pragma once
// The Facebook sign-in: one call, one answer. login() signs the player in through the social
// plug-in (SocialPlugin::current()) and reports the account's e-mail, or why it failed, once
// through its callback. The sign-in screen then signs in on the game's server with the plug-in's
// user id and access token.
//
// Outcomes given to the callback (Facebook, e-mail, error text, cancelled):
//   success                                  e-mail, "", false
//   the player cancelled (message "cancelled") "", "", true
//   a plug-in failure                        "", the plug-in's message, false
//   a Graph reply that is not JSON           "", "JSON parse error", false
//   a reply with "message" but no "email"    "", the reply's "message", false
//   a reply with neither                     "", "Email not found", false
//   an exception from a plug-in call         "", its description or "Unknown exception", false
//
// States: idle (0), a login running (1). Reports that arrive in a state they do not belong to
// are ignored; a Graph answer leaves the state at 1 (the next login() sets it again). A second
// login() replaces the first callback. The singleton is made on first use (the plug-in is
// initialised and this object registered as its listener) and lives until the process ends.
// Main thread only; the callback runs on it, never inside login() unless a plug-in call throws.

#include <functional>
#include <string>

#include "game/social/SocialPlugin.h"

namespace game {

class Facebook final : public SocialListener {
public:
    using LoginCallback = std::function<void(Facebook* sender, const std::string& email,
                                             const std::string& error, bool cancelled)>;

    static constexpr const char* kEmailPermission = "email";
    static constexpr const char* kGraphPath = "me";
    static constexpr const char* kGraphFields = "name,email";
    static constexpr const char* kGraphTag = "me";

    static Facebook* i();

    void login(LoginCallback callback);

    /// 0 idle, 1 a login is running.
    int state() const { return state_; }

    void onLogin(bool ok, const std::string& message) override;
    void onAPI(const std::string& tag, const std::string& json) override;
    void onPermission(bool ok, const std::string& message) override;

    /// For tests: forgets the singleton, so that the next i() makes a new one over the current
    /// plug-in.
    static void resetForTests();

private:
    Facebook();

    void askForEmail();
    void callGraph();
    void reportFailure(const std::string& message);
    void report(const std::string& email, const std::string& error, bool cancelled);
    // Runs a step of plug-in calls; an exception becomes the callback's error text.
    template <class Step>
    void guarded(Step step);

    int state_ = 0;
    LoginCallback callback_;
};

}  // namespace game
