#pragma once
// A social plug-in whose answers the test plays: it records every call the game makes, answers
// the synchronous questions from its fields, and lets the test deliver the plug-in's reports
// (the listener's operations) when it chooses. A call named in throwOn throws, as a platform
// plug-in may.

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/social/SocialPlugin.h"

namespace testsupport {

class ScriptedSocial final : public game::SocialPlugin {
public:
    // What the plug-in answers.
    bool loggedIn = false;
    std::vector<std::string> granted;
    std::string userId = "fb-user-1";
    std::string accessToken = "fb-token-1";
    std::string throwOn;        // the name of a call that throws ("login", "api", ...)
    bool throwUnknown = false;  // throw something that is not a std::exception

    // What the game asked.
    std::vector<std::string> calls;
    std::vector<std::string> requestedPermissions;
    std::string graphPath, graphMethod, graphTag;
    std::map<std::string, std::string> graphParams;
    game::SocialListener* listener = nullptr;

    void init() override { called("init"); }
    void setListener(game::SocialListener* l) override { listener = l; }
    bool isLoggedIn() override {
        called("isLoggedIn");
        return loggedIn;
    }
    void login() override { called("login"); }
    std::vector<std::string> getPermissionList() override {
        called("getPermissionList");
        return granted;
    }
    void requestReadPermissions(const std::vector<std::string>& permissions) override {
        called("requestReadPermissions");
        requestedPermissions = permissions;
    }
    void api(const std::string& path, const std::string& method,
             const std::map<std::string, std::string>& params, const std::string& tag) override {
        called("api");
        graphPath = path, graphMethod = method, graphParams = params, graphTag = tag;
    }
    std::string getUserID() override { return userId; }
    std::string getAccessToken() override { return accessToken; }

    int count(const std::string& name) const {
        int n = 0;
        for (const std::string& c : calls) n += c == name ? 1 : 0;
        return n;
    }

private:
    void called(const std::string& name) {
        calls.push_back(name);
        if (name != throwOn) return;
        if (throwUnknown) throw 42;
        throw std::runtime_error(name + " failed in the plug-in");
    }
};

}  // namespace testsupport
