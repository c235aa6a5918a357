#pragma once
// The status of one server call, handed to every server completion callback together with the
// call's result. Screens look only at code; on a non-zero code the result values are the empty
// defaults of the records (game/server/Records.h). Plain value type.

#include <string>

namespace game {

struct Error {
    /// What became of the call.
    enum Code : int {
        Success = 0,  ///< the reply arrived and carries no "message"
        Failed = 1,   ///< no connection, an HTTP status other than 401, or a reply that is not JSON
        Refused = 2,  ///< HTTP 401, or a reply object carrying "message"
    };

    int code = Success;
    /// The HTTP status of a failed request; 0 otherwise.
    int httpCode = 0;
    /// What the player is shown: the HTTP client's error text, the server's "message", or
    /// "Incorrect date format"; empty on success.
    std::string text;
    /// A fixed description of the failure ("Invalid username and / or password", "Server not
    /// found", "Connection error", the server's message, "Incorrect date format"); empty on
    /// success.
    std::string description;

    bool ok() const { return code == Success; }
};

}  // namespace game
