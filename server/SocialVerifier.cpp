/*
 * Builds a callable that posts a user id and token to the configured URL and turns the JSON reply
 * into an identity. The URL is split once, when the callable is made; each call then opens its own
 * client, so concurrent calls share only constant strings. A missing connection, another status or
 * a reply without a usable id all end as nullopt.
 */
#include "server/SocialVerifier.h"

#include <httplib.h>
#include <rapidjson/document.h>

#include <memory>

namespace server {

namespace {

constexpr time_t kTimeoutSeconds = 5;
constexpr size_t kMaxField = 254;

// "https://host:port" and "/path" of url; false when it is not an http(s) URL.
bool splitUrl(const std::string& url, std::string& origin, std::string& path) {
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos) return false;
    const std::string kind = url.substr(0, scheme);
    if (kind != "http" && kind != "https") return false;
    // The search starts behind "://", so host:8443/check gives the path /check; without a slash
    // the path is "/".
    const size_t slash = url.find('/', scheme + 3);
    origin = url.substr(0, slash);
    path = slash == std::string::npos ? "/" : url.substr(slash);
    return origin.size() > scheme + 3;
}

std::string stringMember(const rapidjson::Document& doc, const char* key) {
    if (!doc.HasMember(key) || !doc[key].IsString()) return "";
    const std::string value = doc[key].GetString();
    // An overlong field counts as absent, which for the id refuses the sign-in.
    return value.size() <= kMaxField ? value : "";
}

}  // namespace

SocialVerifier httpSocialVerifier(const std::string& url) {
    std::string origin, path;
    if (url.empty() || !splitUrl(url, origin, path)) return {};
    return
        [origin, path](const std::string& fbId, const std::string& token) -> std::optional<SocialIdentity> {
            httplib::Client client(origin);
            client.set_connection_timeout(kTimeoutSeconds, 0);
            client.set_read_timeout(kTimeoutSeconds, 0);
            client.enable_server_certificate_verification(true);
            const httplib::Params form = {{"fb_id", fbId}, {"fb_token", token}};
            const auto reply = client.Post(path.c_str(), form);
            if (!reply || reply->status != 200 || reply->body.size() > 16 * 1024) return std::nullopt;
            rapidjson::Document doc;
            // The iterative parser doesn't recurse, so deeply nested JSON can't exhaust the
            // thread's stack.
            doc.Parse<rapidjson::kParseIterativeFlag>(reply->body.c_str(), reply->body.size());
            if (doc.HasParseError() || !doc.IsObject()) return std::nullopt;
            SocialIdentity identity{stringMember(doc, "id"), stringMember(doc, "email"),
                                    stringMember(doc, "name")};
            if (identity.id.empty()) return std::nullopt;
            return identity;
        };
}

}  // namespace server
