#pragma once
// The social plug-in: the platform's sign-in with a social account, as the game uses it.
//
// The plug-in is event driven: calls start an operation and return at once; its outcome comes
// later to the one registered listener, on the main thread. The platform's plug-in is chosen by
// current(): on Android (a Java VM is attached) the app's Java class com.frostvale.game.
// SocialPlugin; on the desktop an honest answer, DesktopSocialPlugin, whose every login fails
// with kNotAvailable. Tests install their own (setCurrentForTests).
//
// Implementations may throw from their calls (the platform's plug-ins do); callers catch.
// Main thread only.

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace game {

/// The plug-in's reports, in the plug-in's slot order. Every slot has an empty default, so that a
/// listener overrides only what it uses.
class SocialListener {
public:
    virtual ~SocialListener() = default;
    virtual void onLogin(bool ok, const std::string& message) { (void)ok, (void)message; }
    virtual void onSharedSuccess(const std::string& message) { (void)message; }
    virtual void onSharedFailed(const std::string& message) { (void)message; }
    virtual void onSharedCancel() {}
    /// A Graph call's answer: its tag and the reply's JSON text.
    virtual void onAPI(const std::string& tag, const std::string& json) { (void)tag, (void)json; }
    virtual void onPermission(bool ok, const std::string& message) { (void)ok, (void)message; }
    virtual void onFetchFriends(bool ok, const std::string& message) { (void)ok, (void)message; }
    virtual void onRequestInvitableFriends(const std::string& info) { (void)info; }
    virtual void onInviteFriendsWithInviteIdsResult(bool ok, const std::string& message) {
        (void)ok, (void)message;
    }
    virtual void onInviteFriendsResult(bool ok, const std::string& message) { (void)ok, (void)message; }
    /// The signed-in user's details as the plug-in's JSON text.
    virtual void onGetUserInfo(const std::string& user) { (void)user; }
};

class SocialPlugin {
public:
    /// What the desktop's plug-in answers to every login.
    static constexpr const char* kNotAvailable = "Social sign-in is not available on this device";

    virtual ~SocialPlugin() = default;

    virtual void init() = 0;
    /// The listener of every report from now on (nullptr: none). Not owned.
    virtual void setListener(SocialListener* listener) = 0;
    virtual bool isLoggedIn() = 0;
    /// Starts a login with the plug-in's default permissions; the answer goes to onLogin.
    virtual void login() = 0;
    /// The permissions the logged-in user granted.
    virtual std::vector<std::string> getPermissionList() = 0;
    /// Asks for more read permissions; the answer goes to onPermission.
    virtual void requestReadPermissions(const std::vector<std::string>& permissions) = 0;
    /// A Graph call; the answer goes to onAPI with the same tag.
    virtual void api(const std::string& path, const std::string& method,
                     const std::map<std::string, std::string>& params, const std::string& tag) = 0;
    virtual std::string getUserID() = 0;
    virtual std::string getAccessToken() = 0;

    /// The platform's plug-in (see above), made on first use and kept until the process ends.
    static SocialPlugin& current();
    /// For tests: makes `plugin` the current one (nullptr: the platform's again, made anew).
    static void setCurrentForTests(std::unique_ptr<SocialPlugin> plugin);
};

/// The desktop's honest answer: no social account can be reached from here. login() and
/// requestReadPermissions() report failure with kNotAvailable through the main queue (at the
/// next frame, never inside the call); nobody is ever logged in; api() answers nothing. The
/// plug-in must outlive what it posted: current() keeps it until the process ends.
class DesktopSocialPlugin final : public SocialPlugin {
public:
    void init() override {}
    void setListener(SocialListener* listener) override { listener_ = listener; }
    bool isLoggedIn() override { return false; }
    void login() override;
    std::vector<std::string> getPermissionList() override { return {}; }
    void requestReadPermissions(const std::vector<std::string>& permissions) override;
    void api(const std::string&, const std::string&, const std::map<std::string, std::string>&,
             const std::string&) override {}
    std::string getUserID() override { return ""; }
    std::string getAccessToken() override { return ""; }

private:
    SocialListener* listener_ = nullptr;
};

}  // namespace game
