#pragma once
// The server's HTTP side: both path prefixes of the game ("/api/v1/" and "/v2/") from one
// listener, each call handed to the Api with its parameters (the query of a GET, the form body
// of a POST). Plain HTTP, or HTTPS when a certificate and key are given (tests and small
// hosts; docs/server.md shows TLS in front of it through a reverse proxy).
//
// Bounds: a body of at most kMaxBody bytes (a long race's ghost fits several times), a request
// line of at most 8 KiB, parameters without NUL characters. One log line per request: method,
// path without its query, status, milliseconds; never a parameter.
//
// Threads: start() and stop() from one owning thread; requests run on the library's pool.

#include <memory>
#include <string>

#include "server/Api.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace server {

struct HttpOptions {
    std::string certificate;  ///< PEM files; both empty: plain HTTP
    std::string privateKey;
    /// Take the peer's address from the last X-Forwarded-For entry (behind a reverse proxy).
    bool behindProxy = false;
    int threads = 8;
};

class HttpServer {
public:
    static constexpr size_t kMaxBody = 4 * 1024 * 1024;
    /// Connections that may wait to be accepted.
    static constexpr int kListenQueue = 1024;

    HttpServer(const Api& api, HttpOptions options);
    ~HttpServer();

    /// Binds host:port (port 0: any free one) and returns the port, or -1 (logged).
    int bind(const std::string& host, int port);
    /// Serves until stop(); false when the listener failed.
    bool serve();
    /// Ends serve() from any thread.
    void stop();

private:
    void answer(const httplib::Request& req, const std::string& body, httplib::Response& res) const;

    const Api& api_;
    HttpOptions options_;
    std::unique_ptr<httplib::Server> http_;
    int listening_ = -1;  // the listening socket, once made
};

}  // namespace server
