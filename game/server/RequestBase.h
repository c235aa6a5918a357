#pragma once
// The request layer: every conversation with the game's servers goes through here. It turns a
// base URL, a path and named string parameters into one request on the engine's HTTP client
// (engine/net/HttpClient.h), turns the reply into a parsed JSON document and an Error, shows a
// failure to the player unless the call is silent, and calls the caller's completion.
//
// Wire form. Parameters go out in key order (plain byte order), each key and value
// form-encoded: the unreserved characters A-Z a-z 0-9 - . _ ~ stay, every other byte of the
// UTF-8 text becomes %XX (upper-case hex), pairs joined as key=value with "&". A GET appends
// "?" and that query to base + path (the "?" is always there, even for no parameters); a POST
// sends it as its body with Content-Type application/x-www-form-urlencoded.
//
// Where the servers are. Two settings (game/state/Settings.h) hold the base URLs, read at every
// call: kURLBaseV1 ("base_url_v1", default kDefaultURLBaseV1) and kURLBaseV2 ("base_url_v2",
// default kDefaultURLBaseV2). "server_timeout_seconds" (default 60) is both the connect and the
// read time-out of every request. An https base URL is verified (TLS peer and host) always.
//
// The reply -> Error rules:
// - transfer succeeded (2xx): the body is parsed as JSON (game/server/JsonText.h, iterative,
//   depth-limited). Not JSON: code 1, text and description "Incorrect date format". A JSON
//   object with a string member "message": code 2, text and description that message. Else 0.
// - transfer failed: code 1, httpCode the status (0 when none came), text the HTTP client's
//   error text; status 401 gives code 2 and description "Invalid username and / or password",
//   502 "Server not found", any other "Connection error".
// - a reply body longer than kMaxReplyBytes is a failed transfer (code 1, "Connection error").
// - a reply that parses but is not a JSON object (every reply of the servers is one) counts
//   as one that does not parse: code 1, "Incorrect date format".
// Then, unless silent and when code is not 0: the log line "[EE] Error of ErrorHandler: <text>"
// and the message box titled "Frostvale" with text. Then the callback, if any, with the Error
// and the document (a null document unless the body parsed).
//
// Callback: runs exactly once for every request, on the main thread, never inside the call
// that sent it, whatever the outcome (also when the HTTP client is shut down). It may touch the
// profile and the scene graph; a callback that refers to a screen holds it weakly
// (engine::WeakRef) and does nothing when the screen is gone.
//
// Logs: "[II] Request: <url>" (without user info; a GET's with its query; a POST's body is not
// logged) with the values of "password", "repeat_password", "fb_token" and "token" written as
// "***"; "[II] Response: <body>" (its first 2,000 bytes) unless the call's reply carries a
// sign-in token (quietReply): then "[II] Response: (not logged: holds a token)".
// Nothing of a password or token reaches a log line, a box or a file from here.
//
// Main thread only. No state: the base keeps nothing between calls (the run's server root of
// setServerRoot is a process-wide setting, made once at start).

#include <functional>
#include <map>
#include <string>

#include "game/server/Error.h"
#include "rapidjson/fwd.h"

namespace engine {
struct HttpRequest;
struct HttpResponse;
}  // namespace engine

namespace game {

/// Extra choices of one request.
struct RequestOptions {
    bool silent = false;      ///< true: no box and no "[EE]" line on failure
    bool quietReply = false;  ///< true: the reply body is not logged (it holds a token)
};

class RequestBase {
public:
    /// Request parameters: key -> text value, sent in key order. Numbers as "%d".
    using Params = std::map<std::string, std::string>;
    /// Completion of one request: the status and the parsed reply (null unless it parsed).
    using Callback = std::function<void(const Error& error, const rapidjson::Document& document)>;

    enum class Method { Get, Post };

    /// The settings keys of the two base URLs (pass one as `base`).
    static constexpr const char* kURLBaseV1 = "base_url_v1";  ///< the site's server
    static constexpr const char* kURLBaseV2 = "base_url_v2";  ///< the game's API server
    static constexpr const char* kDefaultURLBaseV1 = "http://127.0.0.1:8750/api/v1/";
    static constexpr const char* kDefaultURLBaseV2 = "http://127.0.0.1:8750/v2/";
    /// The settings key of the time-out in seconds (connect and read), and its default.
    static constexpr const char* kTimeoutKey = "server_timeout_seconds";
    static constexpr double kDefaultTimeoutSeconds = 60.0;
    /// The longest reply body read; a longer one fails the request. The largest real reply, a
    /// ghost of a long race, is well under 1 MB (docs/server-client.md has the figure).
    static constexpr size_t kMaxReplyBytes = 4u << 20;

    using Options = RequestOptions;

    /// The base URL the setting `base` (kURLBaseV1 or kURLBaseV2) holds now, or its default.
    static std::string baseUrl(const char* base);
    /// For this run (the programs' --server), both base URLs from one server root
    /// "http://HOST:PORT" or "https://HOST:PORT" (a trailing "/" is allowed): root + "/api/v1/"
    /// and root + "/v2/", over whatever the settings say. Not saved. Empty goes back to the
    /// settings. False (and nothing changed) for a root of another form: a path, a query,
    /// user info, a port outside 1..65535, a space or a control character.
    static bool setServerRoot(const std::string& root);

    // NOLINTNEXTLINE(readability-identifier-naming): the name the callers know
    static void GETRequest(const char* base, const std::string& path, const Params& params, Callback callback,
                           Options options = {});
    // NOLINTNEXTLINE(readability-identifier-naming): the name the callers know
    static void POSTRequest(const char* base, const std::string& path, const Params& params,
                            Callback callback, Options options = {});
    /// Builds and sends one request as described above.
    // NOLINTNEXTLINE(readability-identifier-naming): the name the callers know
    static void Request(Method method, const char* base, const std::string& path, const Params& params,
                        Callback callback, Options options = {});

    /// The form encoding of params (see above); empty for no parameters.
    static std::string encodeParams(const Params& params);
    /// The same with the values of credential keys shown as "***" (for the log).
    static std::string redactedParams(const Params& params);

    /// Fills document and error from the HTTP client's response by the rules above (no box,
    /// no callback). Logs the body unless quietReply.
    static void parseResponse(const engine::HttpResponse& response, rapidjson::Document& document,
                              Error& error, bool quietReply = false);

private:
    static void sendRequest(engine::HttpRequest request, const std::string& logLine, Callback callback,
                            Options options);
};

}  // namespace game
