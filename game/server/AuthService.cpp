/*
 * Turns sign-in, registration and sign-out calls into HTTP requests. The account calls pass their
 * fields through withDevice, which adds the device parameters, and give the request readUser's
 * lambda as its completion. When the reply arrives, that lambda picks the JSON value holding the
 * account, has UserDataAdapter convert it and passes the record on. Nothing is kept between calls:
 * the caller's callback travels inside the lambda.
 */
#include "game/server/AuthService.h"

#include <utility>

#include "game/server/Adapters.h"
#include "game/server/RequestClient.h"
#include "game/state/User.h"
#include "rapidjson/document.h"

namespace game {

namespace {

RequestBase::Params withDevice(RequestBase::Params params) {
    const RequestClient& client = *RequestClient::i();
    params["device"] = client.getDeviceId();
    params["device_type"] = client.getDeviceType();
    return params;
}

// The completion of the sign-ins and the registration: the account under member (the whole
// reply when member is null), or an empty record on failure.
RequestBase::Callback readUser(const char* member, AuthService::UserCallback callback) {
    // Only the pointer member is captured, so the text must outlive the request; the string
    // literals passed below do.
    return [member, callback = std::move(callback)](const Error& error, const rapidjson::Document& document) {
        UserData user;
        if (error.ok()) {
            if (!member) {
                user = UserDataAdapter::adapt(document);
            } else if (auto it = document.FindMember(member); it != document.MemberEnd()) {
                user = UserDataAdapter::adapt(it->value);
            } else {
                // A null value is not an object, so the record keeps its defaults, yet the
                // callback still gets a success code.
                user = UserDataAdapter::adapt(rapidjson::Value());  // logs the missing object
            }
        }
        // user is a local passed by reference, so a callback must copy what it wants to keep.
        if (callback) callback(error, user);
    };
}

// Sign-in replies carry the account's token: never logged.
constexpr RequestBase::Options kQuiet{false, true};

}  // namespace

void AuthService::login(const std::string& email, const std::string& password, UserCallback callback) {
    GETRequest(kURLBaseV1, "users/login", withDevice({{"email", email}, {"password", password}}),
               readUser("user", std::move(callback)), kQuiet);
}

// NOLINTNEXTLINE(readability-identifier-naming): the name the callers know
void AuthService::login_fb(const std::string& fbId, const std::string& fbEmail, const std::string& fbToken,
                           UserCallback callback) {
    GETRequest(kURLBaseV1, "users/login/fb",
               withDevice({{"fb_id", fbId}, {"fb_email", fbEmail}, {"fb_token", fbToken}}),
               readUser("user", std::move(callback)), kQuiet);
}

void AuthService::signup(const std::string& email, const std::string& name, const std::string& password,
                         UserCallback callback) {
    POSTRequest(kURLBaseV1, "users",
                withDevice({{"first_name", name},
                            {"second_name", ""},
                            {"last_name", ""},
                            {"email", email},
                            {"password", password},
                            {"repeat_password", password}}),
                readUser(nullptr, std::move(callback)), kQuiet);
}

void AuthService::logout() {
    // The token is read while the parameters are built, so clearing the profile after this call
    // does not change the request.
    GETRequest(kURLBaseV1, "users/logout", {{"token", User::i()->getToken()}}, nullptr);
}

}  // namespace game
