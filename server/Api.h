#pragma once
// The calls the game makes, answered from the database: accounts, characters, tracks, coins,
// ratings, competitions with prizes, results with ghosts and the prize phone. The HTTP layer
// (HttpServer.h) hands each request over as a path below the prefix and its parameters, and
// sends back what handle returns. docs/server.md describes every call and its rules.
//
// Replies: HTTP 200 with the call's JSON object; a refusal the player should read is HTTP 200
// with {"message": "..."} (the game shows a message only from a successful reply); a missing,
// wrong or revoked sign-in is HTTP 401 with {"message": ...}; an unknown call 404; a failure
// of the database 503. Nothing the player sent in a password or token reaches a log line.
//
// Threads: one Api serves all request threads at once; it keeps no state of its own beyond
// its settings: everything lives in the database.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "server/Courses.h"
#include "server/Database.h"
#include "server/Secrets.h"
#include "server/SocialVerifier.h"

namespace server {

struct ApiRequest {
    std::string method;                         ///< "GET" or "POST"
    std::string path;                           ///< below the prefix: "users/login"
    std::map<std::string, std::string> params;  ///< query or form parameters
    std::string address;                        ///< the peer's address, for sign-in limits
};

struct ApiReply {
    int status = 200;
    std::string body;  ///< JSON text
};

struct ApiOptions {
    PasswordCost passwordCost = PasswordCost::Interactive;
    /// Seconds since the epoch; tests move it.
    std::function<int64_t()> clock;
    /// Failed sign-ins that close the door for kSignInWindow seconds.
    int failuresPerAccount = 10;
    int failuresPerAddress = 50;
    /// Confirms social sign-ins (SocialVerifier.h); empty: every social sign-in is refused.
    SocialVerifier socialVerifier;
};

class Api {
public:
    Api(Database& db, const Courses& courses, ApiOptions options = {});
    ApiReply handle(const ApiRequest& request) const;

    static constexpr int64_t kSignInWindow = 15 * 60;

private:
    struct Call;
    ApiReply dispatch(const ApiRequest& request) const;
    int64_t now() const;

    ApiReply login(const ApiRequest& r) const;
    ApiReply loginFacebook(const ApiRequest& r) const;
    ApiReply signup(const ApiRequest& r) const;
    ApiReply logout(const ApiRequest& r) const;
    ApiReply characters(const ApiRequest& r) const;
    ApiReply attachTrack(const ApiRequest& r) const;
    ApiReply coins(const ApiRequest& r) const;
    ApiReply phone(const ApiRequest& r) const;
    ApiReply ratings(const ApiRequest& r) const;
    ApiReply competitions(const ApiRequest& r) const;
    ApiReply competitionResults(const ApiRequest& r) const;
    ApiReply checkCompetition(const ApiRequest& r, int64_t competitionId) const;
    ApiReply uploadResult(const ApiRequest& r) const;
    ApiReply ghost(const ApiRequest& r) const;
    ApiReply runGhost(const ApiRequest& r) const;

    Database& db_;
    const Courses& courses_;
    ApiOptions options_;
};

}  // namespace server
