/*
 * Serves scripted HTTP/1.1 replies over loopback sockets with one acceptor thread and a further
 * thread per connection. The acceptor hands each socket to serveConnection, which repeats
 * serveRequest: read head and body into a buffer, record the request, choose a reply, wait out its
 * delay or hold, send it. One mutex guards the script, the records and the counters, and one
 * condition variable serves both the waiting tests and the waiting replies. Stopping therefore
 * needs two signals: stopping_ for threads asleep on the condition variable, and a byte in
 * stopPipe_ for threads blocked in poll.
 */
#include "tests/support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/base/MainQueue.h"

namespace testsupport {
namespace {

// Checked before each further read while the blank line is still missing, so a head may overshoot
// this by up to one read chunk before the connection is dropped.
constexpr size_t kMaxHeadBytes = size_t{64} * 1024;

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        // Folds ASCII letters only, whatever the locale; other bytes pass through unchanged.
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return text;
}

std::string trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

const char* reasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 204:
            return "No Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 411:
            return "Length Required";
        case 500:
            return "Internal Server Error";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        default:
            // Keeps the status line in three parts for codes not listed: 418 goes out as "HTTP/1.1
            // 418 Status".
            return "Status";
    }
}

// Parses the request line and headers (without the final blank line) into request.
bool parseHead(const std::string& head, RecordedRequest& request) {
    size_t lineEnd = head.find("\r\n");
    // Without headers lineEnd is npos, so the whole head is the request line and the loop below is
    // skipped.
    const std::string requestLine = head.substr(0, lineEnd);
    const size_t sp1 = requestLine.find(' ');
    // Searching from both ends splits "GET /a?x=1 HTTP/1.1" into "GET" and "/a?x=1"; a line with a
    // single space gives sp2 == sp1 and is refused. The version is not examined.
    const size_t sp2 = requestLine.rfind(' ');
    if (sp1 == std::string::npos || sp2 == sp1) return false;
    request.method = requestLine.substr(0, sp1);
    request.target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
    const size_t q = request.target.find('?');
    request.path = request.target.substr(0, q);
    request.query = q == std::string::npos ? std::string() : request.target.substr(q + 1);
    while (lineEnd != std::string::npos) {
        const size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const std::string line =
            head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
        if (line.empty()) continue;
        const size_t colon = line.find(':');
        if (colon == std::string::npos) return false;
        request.headers.emplace_back(line.substr(0, colon), trim(line.substr(colon + 1)));
    }
    return true;
}

}  // namespace

// ---- RecordedRequest / ScriptedReply ----

std::string RecordedRequest::header(const std::string& name) const {
    const std::string wanted = lower(name);
    for (const auto& [key, value] : headers) {
        if (lower(key) == wanted) return value;
    }
    return std::string();
}

bool RecordedRequest::hasHeader(const std::string& name) const {
    const std::string wanted = lower(name);
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& h) { return lower(h.first) == wanted; });
}

ScriptedReply ScriptedReply::json(std::string body, int status) {
    ScriptedReply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.contentType = "application/json";
    return reply;
}

ScriptedReply ScriptedReply::withStatus(int status, std::string body) {
    ScriptedReply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

// ---- LoopbackHttpServer ----

LoopbackHttpServer::LoopbackHttpServer() {
    // Each failure below returns early with listenFd_ still -1 and no acceptor running; the
    // destructor checks every piece before it uses it.
    if (pipe2(stopPipe_, O_CLOEXEC) != 0) {
        std::perror("LoopbackHttpServer: pipe2");
        return;
    }
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        std::perror("LoopbackHttpServer: socket");
        return;
    }
    const int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname then writes the chosen one back into
    // address.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 64) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("LoopbackHttpServer: bind/listen");
        close(fd);
        return;
    }
    listenFd_ = fd;
    port_ = ntohs(address.sin_port);
    // Started last, because acceptLoop reads listenFd_ without the lock. The socket already
    // listens here, so clients may connect as soon as the constructor returns.
    acceptor_ = std::thread([this] { acceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock so that a thread between testing its predicate and going to sleep
        // cannot miss the notification.
        stopping_ = true;
    }
    changed_.notify_all();
    if (stopPipe_[1] >= 0) {
        // Nobody reads this byte, so the pipe stays readable and wakes every poll, including those
        // entered later.
        const char byte = 1;
        (void)!write(stopPipe_[1], &byte, 1);
    }
    // The acceptor goes first: it alone adds to connectionThreads_, so the list is final once it
    // has been joined.
    if (acceptor_.joinable()) acceptor_.join();
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Swapped out so the joins run without the lock; ending connection threads need it
        // themselves to lower the counters.
        threads.swap(connectionThreads_);
    }
    for (std::thread& t : threads) t.join();
    // Descriptors are closed only after the joins, since the threads poll them until they end.
    if (listenFd_ >= 0) close(listenFd_);
    for (int fd : stopPipe_) {
        if (fd >= 0) close(fd);
    }
}

std::string LoopbackHttpServer::baseUrl() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

std::string LoopbackHttpServer::url(const std::string& pathAndQuery) const {
    return baseUrl() + pathAndQuery;
}

void LoopbackHttpServer::queueReply(ScriptedReply reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    queued_.push_back(std::move(reply));
}

void LoopbackHttpServer::setHandler(Handler handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    handler_ = std::move(handler);
}

void LoopbackHttpServer::setDefaultReply(ScriptedReply reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    defaultReply_ = std::move(reply);
}

void LoopbackHttpServer::releaseHeld() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
    }
    changed_.notify_all();
}

std::vector<RecordedRequest> LoopbackHttpServer::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Returns a copy, so the caller can inspect it while connection threads go on appending.
    return requests_;
}

size_t LoopbackHttpServer::requestCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_.size();
}

int LoopbackHttpServer::connectionCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return connections_;
}

int LoopbackHttpServer::openConnections() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return open_;
}

int LoopbackHttpServer::inFlight() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return inFlight_;
}

int LoopbackHttpServer::maxInFlight() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return maxInFlight_;
}

template <class Pred>
bool LoopbackHttpServer::waitFor(std::chrono::milliseconds timeout, Pred pred) const {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate runs with mutex_ held: it reads members directly and must not call a locking
    // getter such as requestCount().
    return changed_.wait_for(lock, timeout, pred);
}

bool LoopbackHttpServer::waitForRequests(size_t count, std::chrono::milliseconds timeout) const {
    return waitFor(timeout, [&] { return requests_.size() >= count; });
}

bool LoopbackHttpServer::waitForInFlight(int count, std::chrono::milliseconds timeout) const {
    return waitFor(timeout, [&] { return inFlight_ >= count; });
}

bool LoopbackHttpServer::waitForOpenConnections(int count, std::chrono::milliseconds timeout) const {
    // Exact equality, unlike the two waits above, so that a test can wait for the count to fall,
    // for instance to 0.
    return waitFor(timeout, [&] { return open_ == count; });
}

void LoopbackHttpServer::acceptLoop() {
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Looked at before the listening socket, so a stop wins over a connection that is ready at
        // the same moment.
        if (fds[1].revents != 0) return;
        if ((fds[0].revents & POLLIN) == 0) continue;
        const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard<std::mutex> lock(mutex_);
        // The stop may have come after poll returned. Giving up here keeps a new thread from being
        // added once stopping has begun.
        if (stopping_) {
            close(fd);
            return;
        }
        const int serial = ++connections_;
        ++open_;
        // The counters are raised before the thread starts, so its own decrement of open_ cannot
        // come first. Finished threads stay in the list until the destructor joins them.
        connectionThreads_.emplace_back([this, fd, serial] { serveConnection(fd, serial); });
        changed_.notify_all();
    }
}

// Appends whatever one recv delivers. False means that the server is stopping, the client closed
// its side or the socket failed; callers treat all three as the end of the connection.
bool LoopbackHttpServer::readMore(int fd, std::string& buffer) {
    for (;;) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (fds[1].revents != 0) return false;
        char chunk[16 * 1024];
        const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        buffer.append(chunk, static_cast<size_t>(n));
        return true;
    }
}

bool LoopbackHttpServer::sendAll(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client that
        // has gone away into an error return instead of a SIGPIPE that would end the test process.
        const ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

ScriptedReply LoopbackHttpServer::chooseReply(const RecordedRequest& request) {
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!queued_.empty()) {
            ScriptedReply reply = std::move(queued_.front());
            queued_.erase(queued_.begin());
            return reply;
        }
        if (!handler_) return defaultReply_;
        // Copied so that it can run after the lock is released: a handler may then call back into
        // the server, and setHandler may replace it meanwhile.
        handler = handler_;
    }
    return handler(request);
}

bool LoopbackHttpServer::waitBeforeAnswer(const ScriptedReply& reply) {
    // The delay runs out first and the hold begins after it, so a reply with both needs the time
    // to pass and releaseHeld() to have been called.
    if (reply.delay.count() > 0 && !pause(reply.delay)) return false;
    std::unique_lock<std::mutex> lock(mutex_);
    if (reply.hold) {
        changed_.wait(lock, [&] { return stopping_ || released_; });
    }
    return !stopping_;
}

bool LoopbackHttpServer::pause(std::chrono::milliseconds time) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Notifications for other changes also wake this wait, but the predicate sends it back to
    // sleep for the rest of the time.
    changed_.wait_for(lock, time, [&] { return stopping_; });
    return !stopping_;
}

bool LoopbackHttpServer::sendReply(int fd, const ScriptedReply& reply, bool closeAfter) {
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonPhrase(reply.status) + "\r\n";
    if (!reply.contentType.empty()) head += "Content-Type: " + reply.contentType + "\r\n";
    // Taken from the body, so a client on a kept-alive connection knows where this reply ends.
    // Entries in reply.headers are added as they are and replace nothing.
    head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    head += closeAfter ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    for (const auto& [name, value] : reply.headers)
        head.append(name).append(": ").append(value).append("\r\n");
    head += "\r\n";
    if (reply.trickle.count() <= 0) return sendAll(fd, head + reply.body);
    if (!sendAll(fd, head)) return false;
    for (char byte : reply.body) {
        // With a trickle of 10 ms the body "abc" takes at least 30 ms. A stop or failed send
        // leaves the body shorter than the announced length.
        if (!pause(reply.trickle) || !sendAll(fd, std::string(1, byte))) return false;
    }
    return true;
}

void LoopbackHttpServer::finishRequest() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Balances the increment in serveRequest; each path after that increment must come through
    // here exactly once.
    --inFlight_;
    changed_.notify_all();
}

void LoopbackHttpServer::serveConnection(int fd, int serial) {
    // Lives as long as the connection, because one read may also bring the start of the next
    // request.
    std::string buffer;
    while (serveRequest(fd, serial, buffer)) {
    }
    // Closed before open_ drops, so a test that saw the count fall knows this side is already
    // shut.
    close(fd);
    std::lock_guard<std::mutex> lock(mutex_);
    --open_;
    changed_.notify_all();
}

bool LoopbackHttpServer::serveRequest(int fd, int serial, std::string& buffer) {
    size_t headEnd;
    // Searches before reading: a request already complete in the buffer is served without touching
    // the socket.
    while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
        if (buffer.size() > kMaxHeadBytes || !readMore(fd, buffer)) return false;
    }
    RecordedRequest request;
    request.connection = serial;
    if (!parseHead(buffer.substr(0, headEnd), request)) {
        sendAll(fd, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return false;
    }
    // Drops the head and the four bytes of its blank line, leaving the first bytes of the body at
    // the front.
    buffer.erase(0, headEnd + 4);
    // Refused before being recorded, like a malformed head, so neither shows up in requests() or
    // the in-flight count.
    if (lower(request.header("Transfer-Encoding")).find("chunked") != std::string::npos) {
        sendAll(fd, "HTTP/1.1 411 Length Required\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return false;
    }
    // A missing header yields an empty string, which strtoull turns into 0: no body.
    const size_t length = std::strtoull(request.header("Content-Length").c_str(), nullptr, 10);
    // A client that sent this header may hold its body back until told to go on; the interim
    // answer is skipped when the body has already arrived.
    if (length > 0 && lower(request.header("Expect")) == "100-continue" && buffer.size() < length) {
        if (!sendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n")) return false;
    }
    while (buffer.size() < length) {
        if (!readMore(fd, buffer)) return false;
    }
    request.body = buffer.substr(0, length);
    // With a length of 5, "helloGET /" leaves "GET /" for the next call.
    buffer.erase(0, length);

    const bool clientCloses = lower(request.header("Connection")) == "close";
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Recorded and counted in flight in one locked step, before a reply is chosen, so a test
        // can see the request while its answer is still held.
        requests_.push_back(request);
        ++inFlight_;
        maxInFlight_ = std::max(maxInFlight_, inFlight_);
        changed_.notify_all();
    }
    const ScriptedReply reply = chooseReply(request);
    // closeWithoutReply is tested after the wait, so delay and hold also postpone a dropped
    // connection.
    if (!waitBeforeAnswer(reply) || reply.closeWithoutReply) {
        finishRequest();
        return false;
    }
    const bool closeAfter = reply.closeAfterReply || clientCloses;
    const bool sent = sendReply(fd, reply, closeAfter);
    // Runs after the last send, so a client may have its whole answer a moment before inFlight()
    // falls.
    finishRequest();
    return sent && !closeAfter;
}

// ---- RefusingLoopbackPort ----

RefusingLoopbackPort::RefusingLoopbackPort() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // On failure here or below port_ stays 0.
    if (fd_ < 0) return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Bound, never listening: the kernel answers connection attempts with a reset.
    if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port_ = ntohs(address.sin_port);
    }
}

RefusingLoopbackPort::~RefusingLoopbackPort() {
    if (fd_ >= 0) close(fd_);
}

std::string RefusingLoopbackPort::url(const std::string& pathAndQuery) const {
    return "http://127.0.0.1:" + std::to_string(port_) + pathAndQuery;
}

// ---- drainMainQueueUntil ----

bool drainMainQueueUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    // A steady clock keeps the time-out unaffected by changes to the wall clock.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        engine::MainQueue::i().drain();
        if (done()) return true;
        // Tested after done(), so a condition met by the last drain still counts, and even a zero
        // timeout gets one drain.
        if (std::chrono::steady_clock::now() >= deadline) return false;
        // Workers hand results over asynchronously; there is nothing to wait on but time.
        std::this_thread::sleep_for(1ms);
    }
}

}  // namespace testsupport
