#pragma once
// The authentication service: sign-in with e-mail and password or with a Facebook identity,
// registration, and sign-out, on the site's server (base RequestBase::kURLBaseV1). Reached as
// RequestClient::i()->authService(); stateless. It stores nothing: the caller gets the
// server's UserData and writes the account into the profile (the sign-in screens).
//
// Every call but logout sends "device" and "device_type" (RequestClient), is not silent (a
// failure shows the request layer's box) and calls its callback exactly once, later, on the
// main thread: with Error code 0 and the account read by UserDataAdapter, or with the error
// and an empty UserData. The replies carry the sign-in token, so they are never logged; the
// password and the tokens never reach a log line or a box (game/server/RequestBase.h).
//
// Main thread only.

#include <functional>
#include <string>

#include "game/server/Error.h"
#include "game/server/Records.h"
#include "game/server/RequestBase.h"

namespace game {

class AuthService : public RequestBase {
public:
    /// Completion of the sign-ins and the registration; may be empty.
    using UserCallback = std::function<void(const Error& error, const UserData& user)>;

    /// GET "users/login": "email", "password", "device", "device_type"; reads the reply's
    /// "user" object.
    void login(const std::string& email, const std::string& password, UserCallback callback);
    /// GET "users/login/fb": "fb_id", "fb_email", "fb_token", "device", "device_type"; reads
    /// the reply's "user" object.
    // NOLINTNEXTLINE(readability-identifier-naming): the name the callers know
    void login_fb(const std::string& fbId, const std::string& fbEmail, const std::string& fbToken,
                  UserCallback callback);
    /// POST "users": "first_name" = name, "second_name" and "last_name" empty, "email",
    /// "password", "repeat_password" = password, "device", "device_type"; reads the reply
    /// object itself (it carries "token" like the sign-in replies).
    void signup(const std::string& email, const std::string& name, const std::string& password,
                UserCallback callback);
    /// GET "users/logout" with "token" = the profile's token at the time of the call (empty
    /// for a guest, and sent all the same). Returns at once; no callback. A failure shows the
    /// box and is otherwise ignored; the caller clears the profile right after the call.
    void logout();
};

}  // namespace game
