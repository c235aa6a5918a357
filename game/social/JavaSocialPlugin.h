#pragma once
// The social plug-in on Android: the app's Java class com.frostvale.game.SocialPlugin, reached
// through JNI. The Java class hands the calls to the provider the app's build installs and
// reports back through its native methods (onLoginResult, onPermissionResult, onApiResult) on
// the game's frame-loop thread; those reach the listener set here.
//
// A call that leaves a Java exception pending, or finds no class or method, throws
// SocialPluginError with the exception's text (or what was missing): the plug-in's failures
// are exceptions, which its one caller, Facebook, turns into an answer. Nothing else of the game
// sees them. Main thread only.
//
// Native entry points: Java_com_frostvale_game_SocialPlugin_onLoginResult,
// ..._onPermissionResult and ..._onApiResult, static methods of the Java class.

#include <stdexcept>

#include "game/social/SocialPlugin.h"

namespace game {

/// A failure of a platform plug-in call, with its description.
class SocialPluginError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class JavaSocialPlugin final : public SocialPlugin {
public:
    static constexpr const char* kJavaClass = "com/frostvale/game/SocialPlugin";

    ~JavaSocialPlugin() override;

    void init() override;
    void setListener(SocialListener* listener) override;
    bool isLoggedIn() override;
    void login() override;
    std::vector<std::string> getPermissionList() override;
    void requestReadPermissions(const std::vector<std::string>& permissions) override;
    void api(const std::string& path, const std::string& method,
             const std::map<std::string, std::string>& params, const std::string& tag) override;
    std::string getUserID() override;
    std::string getAccessToken() override;

    /// The listener the native entry points report to (nullptr: none). Main thread only.
    static SocialListener* listener();
};

}  // namespace game
