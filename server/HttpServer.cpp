/*
 * Carries requests between the HTTP library and Api. The constructor sets up a plain or TLS server
 * with its limits and routes; both routes end in answer, which gathers the parameters, calls
 * Api::handle and logs the outcome. bind must succeed before serve, which blocks until stop is
 * called from another thread or the listener fails.
 */
#include "server/HttpServer.h"

#include <httplib.h>

#include <sys/socket.h>

#include <chrono>

#include "engine/base/Log.h"

namespace server {

namespace {

// A std::string can hold a zero byte, but C string interfaces end there and PostgreSQL text can't
// store one, so answer refuses such a request with 400 before Api sees it.
bool clean(const std::map<std::string, std::string>& params) {
    for (const auto& [key, value] : params)
        if (key.find('\0') != std::string::npos || value.find('\0') != std::string::npos) return false;
    return true;
}

std::string peerAddress(const httplib::Request& req, bool behindProxy) {
    if (behindProxy && req.has_header("X-Forwarded-For")) {
        const std::string chain = req.get_header_value("X-Forwarded-For");
        // A proxy appends the address it saw to the end of the list, while earlier entries may
        // come from the client itself: "a, b" gives "b". A blank last entry falls back to the
        // socket's peer.
        const auto comma = chain.rfind(',');
        std::string last = comma == std::string::npos ? chain : chain.substr(comma + 1);
        last.erase(0, last.find_first_not_of(' '));
        if (!last.empty()) return last;
    }
    return req.remote_addr;
}

}  // namespace

HttpServer::HttpServer(const Api& api, HttpOptions options) : api_(api), options_(std::move(options)) {
    if (!options_.certificate.empty())
        http_ =
            std::make_unique<httplib::SSLServer>(options_.certificate.c_str(), options_.privateKey.c_str());
    else
        http_ = std::make_unique<httplib::Server>();
    // Copied because the library calls the lambda later, when serving starts; the library then
    // owns the pool.
    const int threads = options_.threads;
    http_->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    http_->set_payload_max_length(kMaxBody);
    http_->set_read_timeout(10, 0);
    http_->set_write_timeout(10, 0);
    http_->set_keep_alive_max_count(1000);
    // The library listens with a backlog of 5, which drops connections when many players come
    // at once (a restart, the start of a competition): the listening socket is noted here and
    // given a long queue once bound.
    http_->set_socket_options([this](int socket) {
        const int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listening_ = socket;
    });

    const char* const pattern = R"(/(api/v1|v2)/(.*))";
    http_->Get(pattern,
               [this](const httplib::Request& req, httplib::Response& res) { answer(req, {}, res); });
    // A POST's form body is read here, not by the library, which would refuse a form body
    // above 8 KiB (a ghost of a minute's race); kMaxBody bounds it instead.
    http_->Post(pattern, [this](const httplib::Request& req, httplib::Response& res,
                                const httplib::ContentReader& reader) {
        std::string body;
        const bool read = reader([&](const char* data, size_t size) {
            // Checked before appending, so body never grows past kMaxBody; returning false stops
            // the reading and leads to the 413.
            if (body.size() + size > kMaxBody) return false;
            body.append(data, size);
            return true;
        });
        if (!read) {
            res.status = 413;
            return;
        }
        answer(req, body, res);
    });
}

void HttpServer::answer(const httplib::Request& req, const std::string& body, httplib::Response& res) const {
    const auto started = std::chrono::steady_clock::now();
    ApiRequest request;
    request.method = req.method;
    // The second group of the pattern, the path below the prefix; both prefixes lead to the same
    // calls.
    request.path = req.matches[2];
    request.address = peerAddress(req, options_.behindProxy);
    for (const auto& [key, value] : req.params) request.params[key] = value;  // the last of repeated keys
    if (!body.empty()) {
        httplib::Params form;
        httplib::detail::parse_query_text(body, form);
        // Form values come after the query's and replace those of the same name.
        for (const auto& [key, value] : form) request.params[key] = value;
    }
    const ApiReply reply =
        clean(request.params) ? api_.handle(request) : ApiReply{400, "{\"message\":\"Bad request\"}"};
    res.status = reply.status;
    res.set_content(reply.body, "application/json");
    const auto us =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started)
            .count();
    // Logs the path without its query string or body, since parameters can carry passwords and
    // tokens.
    engine::log("[II] %s %s %d %.1f ms", req.method.c_str(), req.path.c_str(), reply.status, us / 1000.0);
}

HttpServer::~HttpServer() = default;

int HttpServer::bind(const std::string& host, int port) {
    // With TLS, a certificate or key that failed to load shows up here, not in the constructor.
    if (!http_->is_valid()) {
        engine::logLine("[EE] The server's certificate or key can't be read");
        return -1;
    }
    const int bound =
        port == 0 ? http_->bind_to_any_port(host) : (http_->bind_to_port(host, port) ? port : -1);
    if (bound < 0) {
        engine::log("[EE] Can't listen on %s:%d", host.c_str(), port);
        return bound;
    }
    // The library is already listening; a second listen on the same socket just changes the queue
    // length.
    if (listening_ >= 0) ::listen(listening_, kListenQueue);
    return bound;
}

bool HttpServer::serve() {
    return http_->listen_after_bind();
}

void HttpServer::stop() {
    http_->stop();
}

}  // namespace server
