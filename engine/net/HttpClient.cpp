#include "engine/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "engine/base/Log.h"
#include "engine/base/Singleton.h"

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;

// The worker's longest sleep when nothing is in flight; new work wakes it at once anyway.
constexpr int kIdlePollMs = 60'000;
// Connections kept open for reuse once their transfers are done.
constexpr long kMaxCachedConnections = 16;

bool curlReady() {
    // curl_global_init once for the process, never undone: other code may still use curl late.
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

const char* methodName(HttpMethod method) {
    return method == HttpMethod::Post ? "POST" : "GET";
}

bool startsWithNoCase(const std::string& text, const char* prefix) {
    size_t i = 0;
    for (; prefix[i] != '\0'; ++i) {
        if (i >= text.size()) return false;
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

bool hasControlChar(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f;
    });
}

bool isBadHeaderText(const std::string& text) {
    return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

// Why the request cannot be sent, or nothing. Checked before the worker sees it, so that a
// header or URL can never smuggle extra protocol lines onto the wire.
std::optional<std::string> invalidReason(const HttpRequest& request) {
    if (request.url.empty()) return std::string("Empty URL");
    if (!startsWithNoCase(request.url, "http://") && !startsWithNoCase(request.url, "https://")) {
        return std::string("Unsupported URL (only http:// and https:// are allowed)");
    }
    if (hasControlChar(request.url)) return std::string("Invalid URL (control character)");
    if (isBadHeaderText(request.contentType)) return std::string("Invalid content type");
    for (const HttpHeader& header : request.headers) {
        if (header.name.empty() || header.name.find(':') != std::string::npos ||
            isBadHeaderText(header.name) || isBadHeaderText(header.value)) {
            return std::string("Invalid header");
        }
    }
    return std::nullopt;
}

void logFailure(HttpMethod method, const std::string& url, const std::string& error) {
    log("[EE] HttpClient: %s %s failed: %s", methodName(method), redactedUrl(url).c_str(), error.c_str());
}

// A space may never appear raw in a request line (curl refuses such URLs), yet form values put
// into a query often hold one; %20 means a space in every part of a URL.
std::string spacesEncoded(const std::string& url) {
    std::string out;
    out.reserve(url.size());
    for (char c : url) {
        if (c == ' ') {
            out += "%20";
        } else {
            out += c;
        }
    }
    return out;
}

struct Job {
    uint64_t id = 0;
    HttpRequest request;
    std::string caBundle;
};

// One request on the worker: the easy handle and everything its options point into.
struct Transfer {
    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    ~Transfer() {
        if (easy != nullptr) curl_easy_cleanup(easy);
        if (headerList != nullptr) curl_slist_free_all(headerList);
    }

    uint64_t id = 0;
    HttpRequest request;
    std::string caBundle;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    std::string body;
    bool bodyTooLarge = false;
    // The read time-out counts from the moment the connection is ready, then from every
    // byte moved; before that the connect time-out applies.
    bool connected = false;
    Clock::time_point lastActivity;
    curl_off_t lastUploaded = 0;
    curl_off_t lastDownloaded = 0;
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    t->lastActivity = Clock::now();
    if (t->body.size() + n > t->request.maxBodyBytes) {
        t->bodyTooLarge = true;
        return 0;  // aborts the transfer with CURLE_WRITE_ERROR
    }
    t->body.append(data, n);
    return n;
}

size_t onHeader(char*, size_t size, size_t count, void* user) {
    static_cast<Transfer*>(user)->lastActivity = Clock::now();
    return size * count;
}

int onConnected(void* user, char*, char*, int, int) {
    auto* t = static_cast<Transfer*>(user);
    t->connected = true;
    t->lastActivity = Clock::now();
    return CURL_PREREQFUNC_OK;
}

int onProgress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
    auto* t = static_cast<Transfer*>(user);
    if (downloaded != t->lastDownloaded || uploaded != t->lastUploaded) {
        t->lastDownloaded = downloaded;
        t->lastUploaded = uploaded;
        t->lastActivity = Clock::now();
    }
    return 0;
}

// Sets every option of the transfer; false when curl refused one.
bool configure(Transfer& t) {
    CURL* e = t.easy;
    const HttpRequest& r = t.request;
    bool ok = true;
    auto check = [&ok](CURLcode code) { ok = ok && code == CURLE_OK; };
    check(curl_easy_setopt(e, CURLOPT_PRIVATE, &t));
    check(curl_easy_setopt(e, CURLOPT_URL, r.url.c_str()));
    check(curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https"));
    check(curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"));
    check(curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L));
    check(curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L));
    check(curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1"));
    check(curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L));
    check(curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L));
    if (!t.caBundle.empty()) check(curl_easy_setopt(e, CURLOPT_CAINFO, t.caBundle.c_str()));
    check(curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                           static_cast<long>(std::max<int64_t>(1, r.connectTimeout.count()))));
    check(curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer));
    check(curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody));
    check(curl_easy_setopt(e, CURLOPT_WRITEDATA, &t));
    check(curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader));
    check(curl_easy_setopt(e, CURLOPT_HEADERDATA, &t));
    check(curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, onConnected));
    check(curl_easy_setopt(e, CURLOPT_PREREQDATA, &t));
    check(curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, onProgress));
    check(curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t));
    check(curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L));

    curl_slist* list = nullptr;
    auto add = [&list, &ok](const std::string& line) {
        curl_slist* grown = curl_slist_append(list, line.c_str());
        if (grown == nullptr) {
            ok = false;
            return;
        }
        list = grown;
    };
    if (r.method == HttpMethod::Post) {
        check(curl_easy_setopt(e, CURLOPT_POST, 1L));
        check(curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size())));
        check(curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data()));
        // "Content-Type:" with nothing after it removes curl's own default.
        add(r.contentType.empty() ? std::string("Content-Type:") : "Content-Type: " + r.contentType);
        add("Expect:");  // no 100-continue round trip: bodies here are small
    } else {
        check(curl_easy_setopt(e, CURLOPT_HTTPGET, 1L));
    }
    for (const HttpHeader& h : r.headers) {
        // curl's syntax for a header with an empty value is "Name;".
        add(h.value.empty() ? h.name + ";" : h.name + ": " + h.value);
    }
    t.headerList = list;
    if (list != nullptr) check(curl_easy_setopt(e, CURLOPT_HTTPHEADER, list));
    return ok;
}

}  // namespace

class HttpClientCore : public std::enable_shared_from_this<HttpClientCore> {
public:
    explicit HttpClientCore(MainQueue& queue) : queue_(queue) {
        if (curlReady()) multi_ = curl_multi_init();
        if (multi_ == nullptr) {
            log("[EE] HttpClient: curl could not be initialised; every request will fail");
            return;
        }
        (void)curl_multi_setopt(multi_, CURLMOPT_MAXCONNECTS, kMaxCachedConnections);
    }
    ~HttpClientCore() {
        if (multi_ != nullptr) curl_multi_cleanup(multi_);
    }
    HttpClientCore(const HttpClientCore&) = delete;
    HttpClientCore& operator=(const HttpClientCore&) = delete;

    // Started apart from the constructor: the worker needs weak_from_this().
    void start() {
        if (multi_ != nullptr) worker_ = std::thread([this] { run(); });
    }

    // ---- main thread ----

    uint64_t send(HttpRequest request, HttpCallback callback) {
        const uint64_t id = nextId_++;
        callbacks_.emplace(id, std::move(callback));
        if (auto reason = invalidReason(request)) {
            logFailure(request.method, request.url, *reason);
            postFailure(id, *reason);
            return id;
        }
        if (multi_ == nullptr) {
            postFailure(id, "HTTP client could not be initialised");
            return id;
        }
        bool queued = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!stopping_) {
                request.url = spacesEncoded(request.url);
                inbox_.push_back(Job{id, std::move(request), caBundle_});
                queued = true;
            }
        }
        if (queued) {
            curl_multi_wakeup(multi_);
        } else {
            postFailure(id, "HTTP client is shut down");
        }
        return id;
    }

    void cancel(uint64_t id) {
        auto it = callbacks_.find(id);
        if (it == callbacks_.end()) return;
        // Moved out first: its destructor may re-enter the client (cancel, send).
        HttpCallback dropped = std::move(it->second);
        callbacks_.erase(it);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_ || multi_ == nullptr) return;
            cancelled_.push_back(id);
        }
        curl_multi_wakeup(multi_);
    }

    bool pending(uint64_t id) const { return callbacks_.count(id) != 0; }
    size_t pendingCount() const { return callbacks_.size(); }
    void setCaBundlePath(std::string path) { caBundle_ = std::move(path); }

    void deliver(uint64_t id, const HttpResponse& response) {
        auto it = callbacks_.find(id);
        if (it == callbacks_.end()) return;  // cancelled, or dropped by shutdown
        HttpCallback callback = std::move(it->second);
        callbacks_.erase(it);
        if (callback) callback(response);
    }

    void dropCallbacks() {
        std::unordered_map<uint64_t, HttpCallback> dropped;
        dropped.swap(callbacks_);
    }

    // Main thread (or atexit). Aborts every transfer and joins the worker.
    void stopWorker() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        if (multi_ != nullptr) curl_multi_wakeup(multi_);
        if (worker_.joinable()) worker_.join();
    }

private:
    void postFailure(uint64_t id, const std::string& error) {
        HttpResponse response;
        response.errorText = error;
        post(id, std::move(response));
    }

    // Any thread. Only the id and the outcome cross over; the callback never leaves the main
    // thread, and a client gone by the drain turns the completion into nothing.
    void post(uint64_t id, HttpResponse response) {
        queue_.post([core = weak_from_this(), id, response = std::move(response)] {
            if (auto alive = core.lock()) alive->deliver(id, response);
        });
    }

    // ---- worker thread ----

    void run() {
        for (;;) {
            std::vector<Job> jobs;
            std::unordered_set<uint64_t> cancels;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (stopping_) break;
                jobs.swap(inbox_);
                cancels.insert(cancelled_.begin(), cancelled_.end());
                cancelled_.clear();
            }
            for (uint64_t id : cancels) abort(id);
            for (Job& job : jobs) {
                if (cancels.count(job.id) == 0) start(std::move(job));
            }
            int running = 0;
            curl_multi_perform(multi_, &running);
            collectDone();
            expireIdle(Clock::now());
            curl_multi_poll(multi_, nullptr, 0, pollTimeoutMs(Clock::now()), nullptr);
        }
        for (auto& [id, transfer] : active_) curl_multi_remove_handle(multi_, transfer->easy);
        active_.clear();
    }

    void start(Job job) {
        auto t = std::make_unique<Transfer>();
        t->id = job.id;
        t->request = std::move(job.request);
        t->caBundle = std::move(job.caBundle);
        t->easy = curl_easy_init();
        if (t->easy == nullptr || !configure(*t)) {
            fail(*t, "Could not set up the request");
            return;
        }
        if (curl_multi_add_handle(multi_, t->easy) != CURLM_OK) {
            fail(*t, "Could not start the request");
            return;
        }
        const uint64_t id = t->id;
        active_.emplace(id, std::move(t));
    }

    void abort(uint64_t id) {
        auto it = active_.find(id);
        if (it == active_.end()) return;
        curl_multi_remove_handle(multi_, it->second->easy);
        active_.erase(it);
    }

    void collectDone() {
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            char* user = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &user);
            auto* t = reinterpret_cast<Transfer*>(user);
            finish(t->id, message->data.result, std::string());
        }
    }

    void expireIdle(Clock::time_point now) {
        std::vector<std::pair<uint64_t, int64_t>> expired;
        for (auto& [id, t] : active_) {
            if (t->connected && now - t->lastActivity >= t->request.readTimeout) {
                expired.emplace_back(id, static_cast<int64_t>(t->request.readTimeout.count()));
            }
        }
        for (auto& [id, ms] : expired) {
            finish(id, CURLE_OPERATION_TIMEDOUT, "Read timed out after " + std::to_string(ms) + " ms");
        }
    }

    int pollTimeoutMs(Clock::time_point now) const {
        // curl_multi_poll also wakes for curl's own timers (connect time-out, retries).
        int64_t wait = active_.empty() ? kIdlePollMs : 1000;
        for (const auto& [id, t] : active_) {
            if (!t->connected) continue;
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(t->lastActivity +
                                                                              t->request.readTimeout - now);
            wait = std::min<int64_t>(wait, std::max<int64_t>(0, left.count() + 1));
        }
        return static_cast<int>(wait);
    }

    // Ends an active transfer: builds the outcome, frees the handle, posts the outcome.
    // errorOverride names a failure the worker decided itself (the read time-out).
    void finish(uint64_t id, CURLcode result, const std::string& errorOverride) {
        auto it = active_.find(id);
        if (it == active_.end()) return;
        Transfer& t = *it->second;
        HttpResponse response;
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        response.statusCode = static_cast<int>(status);
        response.body = std::move(t.body);
        if (!errorOverride.empty()) {
            response.errorText = errorOverride;
        } else if (result != CURLE_OK) {
            response.errorText =
                t.bodyTooLarge
                    ? "Response body larger than " + std::to_string(t.request.maxBodyBytes) + " bytes"
                    : (t.errorBuffer[0] != '\0' ? std::string(t.errorBuffer)
                                                : std::string(curl_easy_strerror(result)));
        } else if (status < 200 || status > 299) {
            response.errorText = "HTTP status " + std::to_string(status);
        } else {
            response.succeeded = true;
        }
        // Error statuses are the caller's business; a transfer that broke is worth a line.
        if (!errorOverride.empty() || result != CURLE_OK) {
            logFailure(t.request.method, t.request.url, response.errorText);
        }
        curl_multi_remove_handle(multi_, t.easy);
        active_.erase(it);
        post(id, std::move(response));
    }

    // A transfer that never reached curl's multi handle.
    void fail(Transfer& t, const std::string& error) {
        logFailure(t.request.method, t.request.url, error);
        postFailure(t.id, error);
    }

    MainQueue& queue_;
    CURLM* multi_ = nullptr;  // set before the worker starts, freed after it has joined

    // Main thread only.
    std::unordered_map<uint64_t, HttpCallback> callbacks_;
    uint64_t nextId_ = 1;
    std::string caBundle_;

    std::mutex mutex_;  // guards inbox_, cancelled_, stopping_
    std::vector<Job> inbox_;
    std::vector<uint64_t> cancelled_;
    bool stopping_ = false;

    // Worker thread only.
    std::unordered_map<uint64_t, std::unique_ptr<Transfer>> active_;

    std::thread worker_;  // main thread: started by start(), joined by stopWorker()
};

// ---- HttpRequestHandle ----

void HttpRequestHandle::cancel() {
    if (auto core = core_.lock()) core->cancel(id_);
}

bool HttpRequestHandle::pending() const {
    auto core = core_.lock();
    return core && core->pending(id_);
}

// ---- HttpClient ----

HttpClient& HttpClient::i() {
    HttpClient& client = Singleton<HttpClient>::get();
    // Registered after curl (and its TLS library) set up their own exit handlers, so the
    // worker is stopped before they tear down what it may be using.
    static const bool registered = std::atexit(stopAtExit) == 0;
    (void)registered;
    return client;
}

void HttpClient::resetForTests() {
    Singleton<HttpClient>::resetForTests();
}

void HttpClient::stopAtExit() {
    // Only the worker: callbacks stay as they are, since destroying what they capture this
    // late could touch objects already gone.
    if (Singleton<HttpClient>::exists()) Singleton<HttpClient>::get().core_->stopWorker();
}

HttpClient::HttpClient(MainQueue& deliverTo) : core_(std::make_shared<HttpClientCore>(deliverTo)) {
    core_->start();
}

HttpClient::~HttpClient() {
    shutdown();
}

HttpRequestHandle HttpClient::send(HttpRequest request, HttpCallback callback) {
    const uint64_t id = core_->send(std::move(request), std::move(callback));
    return HttpRequestHandle(core_, id);
}

void HttpClient::setCaBundlePath(std::string path) {
    core_->setCaBundlePath(std::move(path));
}

size_t HttpClient::pendingCount() const {
    return core_->pendingCount();
}

void HttpClient::shutdown() {
    core_->stopWorker();
    core_->dropCallbacks();
}

// ---- redactedUrl ----

std::string redactedUrl(const std::string& raw) {
    // Control bytes are escaped first, so that a URL can never forge a line of the log.
    std::string url;
    for (char c : raw) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
            static const char kHex[] = "0123456789ABCDEF";
            url += '%';
            url += kHex[u >> 4];
            url += kHex[u & 0xf];
        } else {
            url += c;
        }
    }
    const size_t schemeEnd = url.find("://");
    const size_t authorityStart = schemeEnd == std::string::npos ? 0 : schemeEnd + 3;
    const size_t cut = url.find_first_of("?#", authorityStart);
    std::string kept = url.substr(0, cut);
    if (schemeEnd == std::string::npos) return kept;
    const size_t authorityEnd = std::min(kept.find('/', authorityStart), kept.size());
    const size_t at = kept.rfind('@', authorityEnd == 0 ? 0 : authorityEnd - 1);
    if (at != std::string::npos && at >= authorityStart && at < authorityEnd) {
        kept.erase(authorityStart, at + 1 - authorityStart);
    }
    return kept;
}

}  // namespace engine
