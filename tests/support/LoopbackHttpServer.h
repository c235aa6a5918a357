#pragma once
// A small real HTTP/1.1 server on 127.0.0.1 for tests: it listens on an ephemeral port, serves
// each connection on a thread of its own (keep-alive, several connections at once), records
// every request it reads and answers with scripted replies.
//
//   testsupport::LoopbackHttpServer server;
//   server.queueReply(testsupport::ScriptedReply::json(R"({"ok":1})"));
//   ... send to server.url("/api/v1/users/login") ...
//   server.waitForRequests(1);
//   EXPECT_EQ(server.requests()[0].body, "login=a&password=b");
//
// Reply choice for each request, in this order: the oldest queued reply (queueReply), else the
// handler (setHandler), else the default reply (setDefaultReply; at first 200 with an empty
// body). Bodies are read by Content-Length; "Expect: 100-continue" is honoured; a chunked
// request body is answered with 411 and the connection closed.
//
// Threads: every member may be called from any thread. The handler runs on a connection
// thread, outside the server's lock, possibly on several threads at once. The destructor stops
// everything: held and delayed replies are cut short (their connections closed unanswered).
//
// Also here: RefusingLoopbackPort (a port where connections are refused) and
// drainMainQueueUntil (runs MainQueue drains on the calling thread until a condition holds).

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

using namespace std::chrono_literals;

struct RecordedRequest {
    std::string method;  ///< "GET", "POST" ...
    std::string target;  ///< as on the request line: path and query
    std::string path;    ///< target before '?'
    std::string query;   ///< target after '?' (no decoding); empty when there is none
    std::vector<std::pair<std::string, std::string>> headers;  ///< as sent, in order
    std::string body;
    int connection = 0;  ///< serial number of the connection it came on, from 1

    /// Value of the first header with this name (any case); empty when missing.
    std::string header(const std::string& name) const;
    bool hasHeader(const std::string& name) const;
};

struct ScriptedReply {
    int status = 200;
    std::string body;
    std::string contentType = "text/plain";  ///< empty sends no Content-Type
    std::vector<std::pair<std::string, std::string>> headers;
    /// Wait this long before answering (cut short when the server stops).
    std::chrono::milliseconds delay{0};
    /// Wait until releaseHeld() before answering (or until the server stops).
    bool hold = false;
    /// When set: the head goes out at once, then the body one byte at a time with this pause
    /// before each byte (a slow but live reply).
    std::chrono::milliseconds trickle{0};
    /// Read the request, then close the connection without any answer.
    bool closeWithoutReply = false;
    /// Answer with "Connection: close" and close the connection afterwards.
    bool closeAfterReply = false;

    static ScriptedReply json(std::string body, int status = 200);
    static ScriptedReply withStatus(int status, std::string body = std::string());
};

class LoopbackHttpServer {
public:
    using Handler = std::function<ScriptedReply(const RecordedRequest&)>;

    /// Starts listening on 127.0.0.1 with a port chosen by the system. See listening().
    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    /// False when the socket could not be set up (the reason went to stderr).
    bool listening() const { return listenFd_ >= 0; }
    int port() const { return port_; }
    /// "http://127.0.0.1:<port>"
    std::string baseUrl() const;
    /// baseUrl() + pathAndQuery, e.g. url("/v2/phone?x=1").
    std::string url(const std::string& pathAndQuery) const;

    void queueReply(ScriptedReply reply);
    void setHandler(Handler handler);
    void setDefaultReply(ScriptedReply reply);
    /// Lets every held reply go, now and from now on.
    void releaseHeld();

    std::vector<RecordedRequest> requests() const;
    size_t requestCount() const;
    /// Connections accepted so far.
    int connectionCount() const;
    /// Connections open now (the client's side has not closed them yet).
    int openConnections() const;
    /// Requests read but not yet answered (or dropped), now and at most at one time.
    int inFlight() const;
    int maxInFlight() const;

    /// Wait (with a generous time-out) until the condition holds; false on time-out.
    bool waitForRequests(size_t count, std::chrono::milliseconds timeout = 10s) const;
    bool waitForInFlight(int count, std::chrono::milliseconds timeout = 10s) const;
    bool waitForOpenConnections(int count, std::chrono::milliseconds timeout = 10s) const;

private:
    void acceptLoop();
    void serveConnection(int fd, int serial);
    // Reads and answers one request; false when the connection is to be closed.
    bool serveRequest(int fd, int serial, std::string& buffer);
    bool readMore(int fd, std::string& buffer);
    bool sendAll(int fd, const std::string& data);
    ScriptedReply chooseReply(const RecordedRequest& request);
    // Waits out the reply's delay and hold; false when the server stopped meanwhile.
    bool waitBeforeAnswer(const ScriptedReply& reply);
    // Pauses for the given time; false when the server stopped meanwhile.
    bool pause(std::chrono::milliseconds time);
    bool sendReply(int fd, const ScriptedReply& reply, bool closeAfter);
    void finishRequest();
    template <class Pred>
    bool waitFor(std::chrono::milliseconds timeout, Pred pred) const;

    int listenFd_ = -1;
    int port_ = 0;
    int stopPipe_[2] = {-1, -1};  // written once on stop: every poll() wakes

    mutable std::mutex mutex_;  // guards every member below
    mutable std::condition_variable changed_;
    bool stopping_ = false;
    bool released_ = false;
    std::vector<ScriptedReply> queued_;
    Handler handler_;
    ScriptedReply defaultReply_;
    std::vector<RecordedRequest> requests_;
    int connections_ = 0;
    int open_ = 0;
    int inFlight_ = 0;
    int maxInFlight_ = 0;
    std::vector<std::thread> connectionThreads_;

    std::thread acceptor_;  // last: starts once the members above exist
};

/// A loopback port bound but not listening: connecting to it is refused at once, for as long
/// as the object lives (no other program can take the port meanwhile).
class RefusingLoopbackPort {
public:
    RefusingLoopbackPort();
    ~RefusingLoopbackPort();
    RefusingLoopbackPort(const RefusingLoopbackPort&) = delete;
    RefusingLoopbackPort& operator=(const RefusingLoopbackPort&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& pathAndQuery) const;

private:
    int fd_ = -1;
    int port_ = 0;
};

/// Calling thread (the test's main thread): drains engine::MainQueue::i() until done() holds,
/// pausing a millisecond between drains while workers are busy. False when timeout passed.
bool drainMainQueueUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s);

}  // namespace testsupport
