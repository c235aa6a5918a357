/*
 * Turns a base key, a path and a parameter map into one HTTP request, and its reply into an Error
 * and a JSON document. GETRequest and POSTRequest lead into Request, which builds the real URL or
 * body and a separate URL for the log; sendRequest sets the limits and sends. The lambda given to
 * the HTTP client runs later: it parses, reports a failure, then calls the callback. The one
 * shared state is the root in runServerRoot, which setServerRoot checks and writes and baseUrl
 * reads.
 */
#include "game/server/RequestBase.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "engine/base/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/MessageBox.h"
#include "game/server/JsonText.h"
#include "game/state/Settings.h"
#include "rapidjson/document.h"

namespace game {

namespace {

constexpr const char* kIncorrectFormat = "Incorrect date format";
constexpr const char* kBoxTitle = "Frostvale";
// A logged reply body is cut here: a ghost would fill screens of log for nothing.
constexpr size_t kLoggedBodyBytes = 2000;

// The server root given for this run (--server), or empty: then the settings decide.
std::string& runServerRoot() {
    static std::string root;  // main thread only
    return root;
}

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

std::string formEncode(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // unsigned char keeps bytes from 0x80 up positive, so that c >> 4 is a valid index into kHex.
    // Byte 0xC3 gives kHex[12] and kHex[3], so "%C3"; a space gives "%20", not "+".
    for (unsigned char c : text) {
        if (isUnreserved(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Exact, case-sensitive match. A new parameter that carries a secret must be added here, or a GET
// writes its value to the log.
bool isCredential(const std::string& key) {
    return key == "password" || key == "repeat_password" || key == "fb_token" || key == "token";
}

std::string joinParams(const RequestBase::Params& params, bool redact) {
    std::string query;
    for (const auto& [key, value] : params) {
        if (!query.empty()) query += '&';
        query += formEncode(key);
        query += '=';
        query += redact && isCredential(key) ? std::string("***") : formEncode(value);
    }
    return query;
}

// "http://HOST[:PORT]" or "https://...": a host of letters, digits, '-', '.' (or a bracketed
// IPv6 address) and a port from 1 to 65535.
bool isServerRoot(const std::string& root) {
    std::string rest;
    for (const char* scheme : {"http://", "https://"}) {
        if (root.rfind(scheme, 0) == 0) rest = root.substr(std::string(scheme).size());
    }
    std::string host = rest, port;
    // An IPv6 address has colons of its own, so the port is looked for only after the bracket:
    // "[::1]:8750" splits into host "[::1]" and port "8750".
    if (!rest.empty() && rest[0] == '[') {
        const size_t close = rest.find(']');
        if (close == std::string::npos) return false;
        host = rest.substr(0, close + 1);
        if (close + 1 < rest.size()) {
            if (rest[close + 1] != ':') return false;
            port = rest.substr(close + 2);
            if (port.empty()) return false;
        }
        if (host.find_first_not_of("[]0123456789abcdefABCDEF:.") != std::string::npos) return false;
    } else if (const size_t colon = rest.find(':'); colon != std::string::npos) {
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
        // A colon with nothing after it is refused here, because further down an empty port means
        // that none was given.
        if (port.empty()) return false;
    }
    const char* kHostChars = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-.";
    // An unknown scheme left rest, and so host, empty. '/', '?', '@' and space are not in the set,
    // which refuses a path, a query or user info; behind a colon the digit check on port does
    // that.
    if (host.empty() || (host[0] != '[' && host.find_first_not_of(kHostChars) != std::string::npos))
        return false;
    if (port.empty()) return true;
    // At most five digits reach std::stoi, so it can neither throw nor overflow: the largest value
    // is 99999, which the range check refuses.
    if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return false;
    const int number = std::stoi(port);
    return number >= 1 && number <= 65535;
}

std::chrono::milliseconds timeout() {
    double seconds =
        Settings::i()->getDoubleValue(RequestBase::kTimeoutKey, RequestBase::kDefaultTimeoutSeconds);
    // Written as !(seconds > 0) so that NaN, for which seconds > 0 is false, also falls back to
    // the default, like zero, negatives and more than an hour.
    if (!(seconds > 0) || seconds > 3600) seconds = RequestBase::kDefaultTimeoutSeconds;
    // Rounding up keeps a tiny positive setting from becoming a zero time-out: 0.0004 s is 0.4 ms
    // and gives 1 ms.
    return std::chrono::milliseconds(static_cast<long long>(std::ceil(seconds * 1000)));
}

void logBody(const std::string& body) {
    if (body.size() <= kLoggedBodyBytes) {
        engine::log("[II] Response: %s", body.c_str());
    } else {
        engine::log("[II] Response: %s... (%zu bytes)", body.substr(0, kLoggedBodyBytes).c_str(),
                    body.size());
    }
}

void failTransfer(const engine::HttpResponse& response, Error& error) {
    error.code = Error::Failed;
    error.httpCode = response.statusCode;
    error.text = response.errorText;
    if (response.statusCode == 401) {
        error.code = Error::Refused;
        error.description = "Invalid username and / or password";
    } else if (response.statusCode == 502) {
        error.description = "Server not found";
    } else {
        error.description = "Connection error";
    }
}

}  // namespace

std::string RequestBase::baseUrl(const char* base) {
    // Compared by content, not by pointer. A key other than kURLBaseV2 counts as V1 for the path
    // and the default; base must not be null.
    const bool v2 = std::string(base) == kURLBaseV2;
    if (!runServerRoot().empty()) return runServerRoot() + (v2 ? "/v2/" : "/api/v1/");
    return Settings::i()->getStringValue(base, v2 ? kDefaultURLBaseV2 : kDefaultURLBaseV1);
}

bool RequestBase::setServerRoot(const std::string& root) {
    std::string trimmed = root;
    // One slash is dropped, since baseUrl adds its own. After two, the one that is left makes
    // isServerRoot refuse the root.
    if (!trimmed.empty() && trimmed.back() == '/') trimmed.pop_back();
    if (!trimmed.empty() && !isServerRoot(trimmed)) return false;
    runServerRoot() = trimmed;
    return true;
}

std::string RequestBase::encodeParams(const Params& params) {
    return joinParams(params, false);
}

std::string RequestBase::redactedParams(const Params& params) {
    return joinParams(params, true);
}

// NOLINTNEXTLINE(readability-identifier-naming): the name the callers know
void RequestBase::GETRequest(const char* base, const std::string& path, const Params& params,
                             Callback callback, Options options) {
    Request(Method::Get, base, path, params, std::move(callback), options);
}

// NOLINTNEXTLINE(readability-identifier-naming): the name the callers know
void RequestBase::POSTRequest(const char* base, const std::string& path, const Params& params,
                              Callback callback, Options options) {
    Request(Method::Post, base, path, params, std::move(callback), options);
}

// NOLINTNEXTLINE(readability-identifier-naming): the name the callers know
void RequestBase::Request(Method method, const char* base, const std::string& path, const Params& params,
                          Callback callback, Options options) {
    engine::HttpRequest request;
    // Joined without a separator, so the base has to end in "/" and path must not start with one:
    // ".../api/v1/" + "users/coins".
    request.url = baseUrl(base) + path;
    // A base URL from the settings may hold user info: the log shows none.
    std::string logged = engine::redactedUrl(request.url);
    if (method == Method::Get) {
        request.method = engine::HttpMethod::Get;
        request.url += "?" + encodeParams(params);
        // logged was taken before the query was added, so it gets a masked one of its own:
        // token=abc is sent, token=*** is logged.
        logged += "?" + redactedParams(params);
    } else {
        request.method = engine::HttpMethod::Post;
        request.body = encodeParams(params);
        request.contentType = "application/x-www-form-urlencoded";
    }
    sendRequest(std::move(request), logged, std::move(callback), options);
}

void RequestBase::sendRequest(engine::HttpRequest request, const std::string& loggedUrl, Callback callback,
                              Options options) {
    engine::log("[II] Request: %s", loggedUrl.c_str());
    request.connectTimeout = timeout();
    request.readTimeout = request.connectTimeout;
    request.maxBodyBytes = kMaxReplyBytes;
    // The HTTP client runs this at most once, on the main thread, and drops it only when it is
    // destroyed itself (the process's client never is).
    (void)engine::HttpClient::i().send(
        std::move(request), [callback = std::move(callback), options](const engine::HttpResponse& response) {
            // Lives only for this run of the lambda, so a callback has to copy what it wants to
            // keep from the document.
            rapidjson::Document document;
            Error error;
            parseResponse(response, document, error, options.quietReply);
            if (!options.silent && error.code != Error::Success) {
                engine::log("[EE] Error of ErrorHandler: %s", error.text.c_str());
                engine::MessageBox::show(kBoxTitle, error.text);
            }
            if (callback) callback(error, document);
        });
}

void RequestBase::parseResponse(const engine::HttpResponse& response, rapidjson::Document& document,
                                Error& error, bool quietReply) {
    document.SetNull();
    error = Error{};
    if (!response.succeeded) {
        failTransfer(response, error);
        return;
    }
    if (quietReply) {
        engine::log("[II] Response: (not logged: holds a token)");
    } else {
        logBody(response.body);
    }
    if (!parseJsonText(response.body, document, "Server reply") || !document.IsObject()) {
        if (!document.IsNull() && !document.IsObject())
            engine::logLine("[EE] Server reply format error: not an object.");
        // Together with the object test this keeps a rule that callbacks rely on: when error is
        // Success, document is an object and FindMember may be called on it.
        document.SetNull();
        error.code = Error::Failed;
        error.text = error.description = kIncorrectFormat;
        return;
    }
    auto message = document.FindMember("message");
    if (message != document.MemberEnd() && message->value.IsString()) {
        // The document stays filled, so a callback can still read the other members of a refused
        // reply. A "message" that is not a string is ignored and the reply counts as a success.
        error.code = Error::Refused;
        error.text = error.description = message->value.GetString();
    }
}

}  // namespace game
