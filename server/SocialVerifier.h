#pragma once
// Whether a social sign-in is real. The game sends the social network's user id, the e-mail and
// the access token it was given; only the social network can tell whether that token belongs to
// that user. The server therefore asks a verifier the deployment runs and names with
// --social-verifier URL: a small service that holds the social network's application secret
// (the server holds none) and answers for one token at a time. Without a verifier every social
// sign-in is refused.
//
// The verifier's protocol: POST URL with the form body "fb_id=...&fb_token=..." (form-encoded);
// HTTP 200 with {"id": "<the token's user id>", "email": "<the account's e-mail>",
// "name": "<display name, optional>"} when the token is valid; any other answer means it is not.
// The server signs in the verifier's id and e-mail, never what the game claimed; an id that
// differs from the game's is refused.
//
// Threads: a verifier is called from the request threads, several at once.

#include <functional>
#include <optional>
#include <string>

namespace server {

struct SocialIdentity {
    std::string id;
    std::string email;
    std::string name;
};

/// The identity behind token, or nothing when it cannot be confirmed.
using SocialVerifier =
    std::function<std::optional<SocialIdentity>(const std::string& fbId, const std::string& token)>;

/// A verifier over HTTP or HTTPS at url (certificates checked), 5 s to connect and to answer.
/// An empty url gives an empty verifier (social sign-in refused).
SocialVerifier httpSocialVerifier(const std::string& url);

}  // namespace server
