#pragma once
// The engine's HTTP client: GET and POST over HTTP/HTTPS on a worker thread of its own, with
// several requests in flight at once and connections kept open and reused between requests.
// Completions are handed to the main thread through engine::MainQueue and run there, at the
// next drain, in the order the replies arrived; never on the worker and never inside send().
//
// Threads: send(), setCaBundlePath(), pendingCount(), HttpRequestHandle and the destructor are
// main-thread calls (the thread that drains the MainQueue given to the client). Callbacks are
// stored, run and destroyed on the main thread only, so they may capture nodes and other
// main-thread objects. The worker sees only copies of the request data.
//
// Lifetime: every callback runs at most once. It does not run when its request is cancelled
// (HttpRequestHandle::cancel) or when the client is destroyed first: the destructor aborts the
// transfers still running, joins the worker and drops (destroys, without calling) every
// callback not yet run, including completions already posted to the MainQueue but not drained.
// A reply that arrives after its owner is gone is thereby harmless: cancel in the owner's exit.
//
// Security: TLS peer and host verification are always on; only the CA bundle is settable.
// Only http and https URLs are accepted, redirects are not followed, and the loopback
// addresses never go through a proxy. The client logs only transfer failures, and only the
// method and the URL without user info, query or fragment; bodies are never logged.
//
// Time-outs run on the steady clock, not on the engine's injectable wall clock.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/MainQueue.h"

namespace engine {

enum class HttpMethod { Get, Post };

struct HttpHeader {
    std::string name;   ///< must be non-empty, without ':', CR, LF or NUL
    std::string value;  ///< must not hold CR, LF or NUL
};

/// One request, copied into the client by send().
struct HttpRequest {
    static constexpr std::chrono::milliseconds kDefaultConnectTimeout{10'000};
    static constexpr std::chrono::milliseconds kDefaultReadTimeout{30'000};
    static constexpr size_t kDefaultMaxBodyBytes = 16u << 20;

    HttpMethod method = HttpMethod::Get;
    /// "http://" or "https://" URL, sent as it stands except that a space, which may never
    /// appear raw in a request line, goes out as %20. No other encoding is added here.
    std::string url;
    /// POST only: sent byte for byte (may hold any bytes, NUL included). Ignored for GET.
    std::string body;
    /// POST only: the Content-Type header; empty sends none.
    std::string contentType = "application/x-www-form-urlencoded";
    /// Extra headers, sent after the ones above, in this order.
    std::vector<HttpHeader> headers;
    /// Longest wait for the connection (name lookup, TCP and TLS handshakes).
    std::chrono::milliseconds connectTimeout = kDefaultConnectTimeout;
    /// Longest time without a byte moving in either direction once connected (the server
    /// thinking, a stalled reply). Not a limit on the whole exchange.
    std::chrono::milliseconds readTimeout = kDefaultReadTimeout;
    /// A longer reply body fails the request (errorText says so).
    size_t maxBodyBytes = kDefaultMaxBodyBytes;
};

/// What became of a request. Handed to the callback by const reference.
struct HttpResponse {
    /// True exactly when a complete reply arrived and its status is 2xx. Any other status
    /// (3xx, 404, 500 ...) is a failure that still carries statusCode and body.
    bool succeeded = false;
    /// The HTTP status the server answered with; 0 when no status line arrived (connection
    /// refused, time-out before the reply, invalid request ...).
    int statusCode = 0;
    /// The reply body as received, also for error statuses; possibly partial on a failure.
    std::string body;
    /// Empty on success. Otherwise a short English text: "HTTP status 404" for an error status,
    /// the transfer's own error otherwise ("Read timed out after 200 ms", "Failed to connect
    /// ... Couldn't connect to server", "Empty reply from server", "Invalid header ...").
    std::string errorText;
};

using HttpCallback = std::function<void(const HttpResponse&)>;

class HttpClientCore;  // the client's state shared with its handles and posted completions

/// Names one request sent by a client. Cheap to copy; destroying it does nothing (so
/// fire-and-forget is fine); it never keeps the client alive. Main thread only.
class HttpRequestHandle {
public:
    HttpRequestHandle() = default;  ///< names no request

    /// Drops the callback at once (destroyed now, never called) and aborts the transfer if it
    /// is still running. Does nothing when the callback already ran, was cancelled, or the
    /// client is gone. Safe from inside any callback, including the request's own.
    void cancel();
    /// True while the callback is still due to run.
    bool pending() const;

private:
    friend class HttpClient;
    HttpRequestHandle(std::weak_ptr<HttpClientCore> core, uint64_t id) : core_(std::move(core)), id_(id) {}

    std::weak_ptr<HttpClientCore> core_;
    uint64_t id_ = 0;
};

class HttpClient {
public:
    /// The process-wide client, created on first use, never destroyed. Its worker is stopped
    /// at process exit (atexit); callbacks still pending then never run. Main thread.
    static HttpClient& i();
    /// Replaces i() with a fresh client; the old one is destroyed as described above. Tests only.
    static void resetForTests();

    /// Starts the worker. Completions are posted to deliverTo, which must outlive the client.
    explicit HttpClient(MainQueue& deliverTo = MainQueue::i());
    /// Aborts what is in flight, joins the worker, drops every callback not yet run.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    /// Sends the request; callback (may be empty) runs later on the main thread with the
    /// outcome, exactly once unless cancelled or the client is destroyed first. An invalid
    /// request (empty or non-http(s) URL, a bad header) completes as a failure the same way.
    HttpRequestHandle send(HttpRequest request, HttpCallback callback);

    /// CA bundle file used to verify TLS peers for requests sent from now on; empty (the
    /// default) uses the system's store. Verification itself cannot be turned off.
    void setCaBundlePath(std::string path);
    /// Callbacks still due to run (in flight, or posted and waiting for the drain).
    size_t pendingCount() const;

    /// Aborts what is in flight and joins the worker; callbacks still pending never run.
    /// Later sends complete at once as failures ("HTTP client is shut down"). Idempotent.
    void shutdown();

private:
    static void stopAtExit();

    std::shared_ptr<HttpClientCore> core_;
};

/// The URL as it may be logged: scheme, host, port and path, without user info, query or
/// fragment (they may carry credentials or tokens); control bytes are shown as %XX.
std::string redactedUrl(const std::string& url);

}  // namespace engine
