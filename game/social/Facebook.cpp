/*
 * Runs a sign-in as a chain of plug-in requests, each continued from the listener method that
 * receives the previous answer: login, e-mail permission, then the Graph query that yields the
 * address. A step already satisfied is skipped. state_ decides whether an answer is still wanted,
 * callback_ holds whoever is waiting, and outcomes leave through report().
 */
#include "game/social/Facebook.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

namespace game {

namespace {

// Returned by reference so that i() and resetForTests() can both replace the one stored pointer.
Facebook*& instance() {
    static Facebook* facebook = nullptr;
    return facebook;
}

}  // namespace

Facebook* Facebook::i() {
    Facebook*& facebook = instance();
    if (facebook == nullptr) facebook = new Facebook;
    return facebook;
}

void Facebook::resetForTests() {
    Facebook*& facebook = instance();
    if (facebook == nullptr) return;
    // Unregistered before the delete, or the plug-in would be left with a pointer to a freed
    // object.
    SocialPlugin::current().setListener(nullptr);
    delete facebook;
    facebook = nullptr;
}

Facebook::Facebook() {
    // No callback exists yet, so report() drops an exception thrown here and construction still
    // completes.
    guarded([this] {
        SocialPlugin& plugin = SocialPlugin::current();
        plugin.init();
        plugin.setListener(this);
    });
}

template <class Step>
void Facebook::guarded(Step step) {
    try {
        step();
    } catch (const std::exception& error) {
        report("", error.what(), false);
    } catch (...) {
        report("", "Unknown exception", false);
    }
}

void Facebook::login(LoginCallback callback) {
    // Callback and state are set before the plug-in is touched, since an exception below is
    // reported through this callback at once.
    callback_ = std::move(callback);
    state_ = 1;
    guarded([this] {
        SocialPlugin& plugin = SocialPlugin::current();
        if (!plugin.isLoggedIn()) {
            plugin.login();
            return;
        }
        askForEmail();
    });
}

void Facebook::askForEmail() {
    SocialPlugin& plugin = SocialPlugin::current();
    const std::vector<std::string> granted = plugin.getPermissionList();
    if (std::find(granted.begin(), granted.end(), kEmailPermission) == granted.end()) {
        // The chain pauses here and resumes in onPermission(), which goes straight to the Graph
        // query without reading the list again.
        plugin.requestReadPermissions({kEmailPermission});
        return;
    }
    callGraph();
}

void Facebook::callGraph() {
    SocialPlugin::current().api(kGraphPath, "GET", {{"fields", kGraphFields}}, kGraphTag);
}

void Facebook::onLogin(bool ok, const std::string& message) {
    if (state_ != 1) return;
    if (!ok) {
        reportFailure(message);
        return;
    }
    guarded([this] { askForEmail(); });
}

void Facebook::onPermission(bool ok, const std::string& message) {
    if (state_ != 1) return;
    if (!ok) {
        reportFailure(message);
        return;
    }
    guarded([this] { callGraph(); });
}

void Facebook::onAPI(const std::string& tag, const std::string& json) {
    (void)tag;
    if (state_ != 1 || !callback_) return;
    rapidjson::Document reply;
    // The iterative reader: a hostile reply cannot exhaust the stack.
    reply.Parse<rapidjson::kParseIterativeFlag>(json.c_str(), json.size());
    if (reply.HasParseError()) {
        report("", "JSON parse error", false);
        return;
    }
    // Presence and type are checked before each read because rapidjson asserts on a wrong type. An
    // e-mail wins over a message when the reply has both.
    if (reply.IsObject() && reply.HasMember("email") && reply["email"].IsString()) {
        report(reply["email"].GetString(), "", false);
    } else if (reply.IsObject() && reply.HasMember("message") && reply["message"].IsString()) {
        report("", reply["message"].GetString(), false);
    } else {
        report("", "Email not found", false);
    }
}

void Facebook::reportFailure(const std::string& message) {
    // Idle is set before reporting: the callback may start a new login, whose state 1 would
    // otherwise be overwritten.
    state_ = 0;
    if (message == "cancelled") {
        report("", "", true);
    } else {
        report("", message, false);
    }
}

void Facebook::report(const std::string& email, const std::string& error, bool cancelled) {
    if (!callback_) return;
    // A copy: the callback may start another login, which replaces callback_.
    const LoginCallback callback = callback_;
    callback(this, email, error, cancelled);
}

}  // namespace game
