#pragma once
// The authentication service: sign-in, registration and sign-out on the site's server.
//
// What exists so far is sign-out, the one call the settings screen makes. Its request leaves
// through ONE seam, the request sink: the server client installs its sender there
// (setRequestSink) and sends what it is handed as a GET on the base URL ".../api/v1/". Until a
// sink is installed the request is dropped with the log line
// "[II] AuthService: no server client; users/logout not sent" (the token is never logged).
// Sign-in and registration join this class with the server client.
//
// Main thread only.

#include <functional>
#include <map>
#include <string>

namespace game {

class AuthService {
public:
    /// One request as the service composes it: the path under the base URL and the parameters,
    /// in key order as they go on the wire.
    struct Request {
        std::string path;
        std::map<std::string, std::string> params;
    };
    /// Sends a request; sign-out expects no reply.
    using RequestSink = std::function<void(const Request&)>;

    /// Installs the server client's sender (empty: requests are dropped, as above).
    static void setRequestSink(RequestSink sink);

    /// Sign-out: GET "users/logout" with "token" = the profile's token at the time of the call
    /// (empty for a guest, and sent all the same). Returns at once; there is no answer to wait
    /// for, and a failure is the server client's to show. The caller clears the profile after it.
    static void logout();
};

}  // namespace game
