#include "engine/net/HttpClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/MainQueue.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {

using namespace std::chrono_literals;
using engine::HttpClient;
using engine::HttpMethod;
using engine::HttpRequest;
using engine::HttpResponse;
using engine::MainQueue;
using testsupport::drainMainQueueUntil;
using testsupport::LoopbackHttpServer;
using testsupport::RefusingLoopbackPort;
using testsupport::ScriptedReply;

// Waits for a worker to hand something to the main queue, without draining it.
bool waitForPosted(size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (MainQueue::i().pending() < count) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Remembers the thread that destroyed it: callbacks must be released on the main thread.
struct ReleaseProbe {
    explicit ReleaseProbe(std::atomic<std::thread::id>* where) : where_(where) {}
    ~ReleaseProbe() { where_->store(std::this_thread::get_id()); }
    std::atomic<std::thread::id>* where_;
};

HttpRequest getRequest(const std::string& url) {
    HttpRequest request;
    request.url = url;
    return request;
}

HttpRequest postRequest(const std::string& url, std::string body) {
    HttpRequest request;
    request.method = HttpMethod::Post;
    request.url = url;
    request.body = std::move(body);
    return request;
}

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listening());
        MainQueue::i().drain();
    }

    // Sends and drains the main queue until the callback has run.
    HttpResponse fetch(HttpRequest request) {
        std::optional<HttpResponse> got;
        client.send(std::move(request), [&](const HttpResponse& r) { got = r; });
        EXPECT_TRUE(drainMainQueueUntil([&] { return got.has_value(); }));
        return got.value_or(HttpResponse{});
    }

    LoopbackHttpServer server;
    HttpClient client;  // after the server: destroyed first, so no transfer outlives it
};

TEST_F(HttpClientTest, GetWithQueryAndHeadersArrivesAsSent) {
    server.queueReply(ScriptedReply::json(R"({"rating":[1,2]})"));
    HttpRequest request = getRequest(server.url("/api/v1/ratings?b=2&a=1&token="));
    request.headers = {{"X-Device", "abc-123"}, {"X-Empty", ""}};

    const HttpResponse response = fetch(request);

    EXPECT_TRUE(response.succeeded);
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.body, R"({"rating":[1,2]})");
    EXPECT_EQ(response.errorText, "");
    ASSERT_EQ(server.requestCount(), 1u);
    const auto seen = server.requests()[0];
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.path, "/api/v1/ratings");
    EXPECT_EQ(seen.query, "b=2&a=1&token=");
    EXPECT_EQ(seen.header("X-Device"), "abc-123");
    EXPECT_TRUE(seen.hasHeader("X-Empty"));
    EXPECT_EQ(seen.body, "");
    EXPECT_FALSE(seen.hasHeader("Content-Length"));
}

TEST_F(HttpClientTest, SpacesInTheUrlGoOutEncodedOtherBytesAsGiven) {
    const HttpResponse response =
        fetch(getRequest(server.url("/api/v1/users/signup?name=John Smith&city=\xd0\x96+%41")));
    EXPECT_TRUE(response.succeeded) << response.errorText;
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(server.requests()[0].query, "name=John%20Smith&city=\xd0\x96+%41");
}

TEST_F(HttpClientTest, PostBodyArrivesByteForByteWithItsContentType) {
    struct Case {
        std::string body;
        std::string contentType;
        std::string expectedType;  // "" means no Content-Type header at all
    };
    const char raw[] = "login=a b&password=p%26q+=&\r\nline\0nul\xd0\x96";
    const std::string binary(raw, sizeof raw - 1);
    const std::vector<Case> cases = {
        {"login=bob&password=secret", HttpRequest{}.contentType, "application/x-www-form-urlencoded"},
        {binary, "application/octet-stream", "application/octet-stream"},
        {R"({"a":1})", "application/json; charset=utf-8", "application/json; charset=utf-8"},
        {"", HttpRequest{}.contentType, "application/x-www-form-urlencoded"},
        {"x=1", "", ""},
    };
    for (size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE("case " + std::to_string(k));
        HttpRequest request = postRequest(server.url("/api/v1/users/login"), cases[k].body);
        request.contentType = cases[k].contentType;
        const HttpResponse response = fetch(request);
        EXPECT_TRUE(response.succeeded) << response.errorText;
        ASSERT_EQ(server.requestCount(), k + 1);
        const auto seen = server.requests()[k];
        EXPECT_EQ(seen.method, "POST");
        EXPECT_EQ(seen.path, "/api/v1/users/login");
        EXPECT_EQ(seen.body, cases[k].body);
        EXPECT_EQ(seen.header("Content-Length"), std::to_string(cases[k].body.size()));
        EXPECT_EQ(seen.header("Content-Type"), cases[k].expectedType);
        EXPECT_FALSE(seen.hasHeader("Expect"));
    }
}

// succeeded is true exactly for a complete 2xx reply; other statuses keep status and body.
TEST_F(HttpClientTest, StatusDecidesSuccessAndErrorRepliesKeepTheirBody) {
    const std::vector<std::pair<int, bool>> cases = {
        {200, true},  {201, true},  {204, true},  {301, false},
        {401, false}, {404, false}, {500, false}, {502, false},
    };
    for (const auto& [status, succeeds] : cases) {
        SCOPED_TRACE("status " + std::to_string(status));
        const std::string body = status == 204 ? "" : "body of " + std::to_string(status);
        server.queueReply(ScriptedReply::withStatus(status, body));
        const HttpResponse response = fetch(getRequest(server.url("/x")));
        EXPECT_EQ(response.succeeded, succeeds);
        EXPECT_EQ(response.statusCode, status);
        EXPECT_EQ(response.body, body);
        EXPECT_EQ(response.errorText, succeeds ? "" : "HTTP status " + std::to_string(status));
    }
}

TEST_F(HttpClientTest, TransferFailuresReportNoStatusAndTheirReason) {
    RefusingLoopbackPort refusing;
    struct Case {
        const char* name;
        std::string url;
        std::optional<ScriptedReply> reply;
        std::string errorPart;
    };
    ScriptedReply dropped;
    dropped.closeWithoutReply = true;
    ScriptedReply slow;
    slow.delay = 60s;  // cut short when the server stops
    const std::vector<Case> cases = {
        {"refused", refusing.url("/x"), std::nullopt, "Couldn't connect to server"},
        {"closed without reply", server.url("/x"), dropped, "Empty reply from server"},
        {"read time-out", server.url("/x"), slow, "Read timed out after 200 ms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.reply) server.queueReply(*c.reply);
        HttpRequest request = getRequest(c.url);
        request.readTimeout = 200ms;
        const HttpResponse response = fetch(request);
        EXPECT_FALSE(response.succeeded);
        EXPECT_EQ(response.statusCode, 0);
        EXPECT_NE(response.errorText.find(c.errorPart), std::string::npos) << response.errorText;
    }
}

TEST_F(HttpClientTest, ReadTimeOutCountsSilenceNotTheWholeExchange) {
    // Six body bytes 100 ms apart: 600 ms in all against a 400 ms read time-out, but never
    // 400 ms without a byte. A limit on the whole exchange would fail this request.
    ScriptedReply live = ScriptedReply::withStatus(200, "abcdef");
    live.trickle = 100ms;
    server.queueReply(live);
    HttpRequest request = getRequest(server.url("/trickle"));
    request.readTimeout = 400ms;
    const HttpResponse response = fetch(request);
    EXPECT_TRUE(response.succeeded) << response.errorText;
    EXPECT_EQ(response.body, "abcdef");
}

TEST_F(HttpClientTest, InvalidRequestsFailWithoutReachingTheServer) {
    struct Case {
        const char* name;
        HttpRequest request;
        std::string error;
    };
    auto withHeader = [&](std::string name, std::string value) {
        HttpRequest r = getRequest(server.url("/x"));
        r.headers.push_back({std::move(name), std::move(value)});
        return r;
    };
    HttpRequest badType = postRequest(server.url("/x"), "a=1");
    badType.contentType = "text/plain\r\nX-Injected: 1";
    const std::vector<Case> cases = {
        {"empty url", getRequest(""), "Empty URL"},
        {"file url", getRequest("file:///etc/passwd"), "Unsupported URL"},
        {"ftp url", getRequest("ftp://127.0.0.1/x"), "Unsupported URL"},
        {"line break in url", getRequest(server.url("/x\r\nX-Injected: 1")), "Invalid URL"},
        {"line break in value", withHeader("X-A", "1\r\nX-Injected: 1"), "Invalid header"},
        {"colon in name", withHeader("X-A: 1\r\nX", "2"), "Invalid header"},
        {"empty name", withHeader("", "2"), "Invalid header"},
        {"line break in content type", badType, "Invalid content type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HttpResponse response = fetch(c.request);
        EXPECT_FALSE(response.succeeded);
        EXPECT_EQ(response.statusCode, 0);
        EXPECT_NE(response.errorText.find(c.error), std::string::npos) << response.errorText;
    }
    // A good request afterwards is the only one the server ever saw.
    EXPECT_TRUE(fetch(getRequest(server.url("/good"))).succeeded);
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(server.requests()[0].path, "/good");
}

TEST_F(HttpClientTest, SeveralRequestsAreInFlightAtOnce) {
    constexpr int kRequests = 5;
    ScriptedReply held = ScriptedReply::withStatus(200, "done");
    held.hold = true;
    server.setDefaultReply(held);
    int completed = 0;
    for (int k = 0; k < kRequests; ++k) {
        client.send(getRequest(server.url("/slow?n=" + std::to_string(k))), [&](const HttpResponse& r) {
            EXPECT_TRUE(r.succeeded) << r.errorText;
            ++completed;
        });
    }
    // The server answers nothing until it holds all five at once: a client that sent them
    // one after another would never get there.
    ASSERT_TRUE(server.waitForInFlight(kRequests));
    MainQueue::i().drain();
    EXPECT_EQ(completed, 0);
    server.releaseHeld();

    ASSERT_TRUE(drainMainQueueUntil([&] { return completed == kRequests; }));
    EXPECT_EQ(server.maxInFlight(), kRequests);
    EXPECT_EQ(server.connectionCount(), kRequests);
    EXPECT_EQ(client.pendingCount(), 0u);
}

TEST_F(HttpClientTest, ConnectionsAreReusedAcrossRequests) {
    constexpr int kRequests = 4;
    for (int k = 0; k < kRequests; ++k) {
        HttpRequest request = k % 2 == 0 ? getRequest(server.url("/a?k=" + std::to_string(k)))
                                         : postRequest(server.url("/b"), "k=" + std::to_string(k));
        EXPECT_TRUE(fetch(request).succeeded);
    }
    EXPECT_EQ(server.requestCount(), static_cast<size_t>(kRequests));
    EXPECT_EQ(server.connectionCount(), 1);
    for (const auto& seen : server.requests()) EXPECT_EQ(seen.connection, 1);
}

TEST_F(HttpClientTest, CompletionRunsOnTheDrainingThreadOnlyWhenTheQueueDrains) {
    std::atomic<std::thread::id> releasedOn{};
    std::thread::id ranOn{};
    bool ran = false;
    auto probe = std::make_shared<ReleaseProbe>(&releasedOn);
    client.send(getRequest(server.url("/x")), [&, probe](const HttpResponse&) {
        ran = true;
        ranOn = std::this_thread::get_id();
    });
    probe.reset();

    ASSERT_TRUE(waitForPosted(1));
    EXPECT_FALSE(ran);  // the reply is in, but nothing runs before the drain
    EXPECT_EQ(MainQueue::i().drain(), 1);
    EXPECT_TRUE(ran);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(releasedOn.load(), std::this_thread::get_id());
}

TEST_F(HttpClientTest, CancelledCallbackNeverRuns) {
    std::atomic<std::thread::id> releasedOn{};
    bool inFlightRan = false;
    bool postedRan = false;

    // Cancelled while the server still thinks: the transfer is aborted, its connection closed.
    ScriptedReply held;
    held.hold = true;
    server.queueReply(held);
    auto probe = std::make_shared<ReleaseProbe>(&releasedOn);
    auto inFlight =
        client.send(getRequest(server.url("/held")), [&, probe](const HttpResponse&) { inFlightRan = true; });
    probe.reset();
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_TRUE(inFlight.pending());
    inFlight.cancel();
    EXPECT_FALSE(inFlight.pending());
    EXPECT_EQ(releasedOn.load(), std::this_thread::get_id());  // dropped at once, here
    // Once let go, the server finds the connection closed by the client.
    server.releaseHeld();
    EXPECT_TRUE(server.waitForOpenConnections(0));

    // Cancelled after its reply was handed to the main queue, before the drain.
    auto posted =
        client.send(getRequest(server.url("/posted")), [&](const HttpResponse&) { postedRan = true; });
    ASSERT_TRUE(waitForPosted(1));
    posted.cancel();
    posted.cancel();  // twice is harmless

    bool sentinelRan = false;
    client.send(getRequest(server.url("/sentinel")), [&](const HttpResponse&) { sentinelRan = true; });
    ASSERT_TRUE(drainMainQueueUntil([&] { return sentinelRan; }));
    EXPECT_FALSE(inFlightRan);
    EXPECT_FALSE(postedRan);
    EXPECT_EQ(client.pendingCount(), 0u);
}

TEST_F(HttpClientTest, CallbackMayCancelAndSendFromInside) {
    std::vector<std::string> order;
    engine::HttpRequestHandle second;
    client.send(getRequest(server.url("/first")), [&](const HttpResponse&) {
        order.push_back("first");
        second.cancel();
        client.send(getRequest(server.url("/third")), [&](const HttpResponse&) { order.push_back("third"); });
    });
    ScriptedReply held;
    held.hold = true;
    server.setHandler([held](const testsupport::RecordedRequest& r) {
        return r.path == "/second" ? held : ScriptedReply::withStatus(200);
    });
    second = client.send(getRequest(server.url("/second")),
                         [&](const HttpResponse&) { order.push_back("second"); });
    ASSERT_TRUE(drainMainQueueUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<std::string>{"first", "third"}));
}

TEST_F(HttpClientTest, DestroyingTheClientDropsEveryPendingCallback) {
    std::atomic<std::thread::id> releasedOn{};
    bool ran = false;
    auto own = std::make_unique<HttpClient>();
    ScriptedReply held;
    held.hold = true;
    server.setHandler([held](const testsupport::RecordedRequest& r) {
        return r.path == "/held" ? held : ScriptedReply::withStatus(200);
    });

    own->send(getRequest(server.url("/quick")), [&](const HttpResponse&) { ran = true; });
    ASSERT_TRUE(waitForPosted(1));  // the reply waits in the main queue
    auto probe = std::make_shared<ReleaseProbe>(&releasedOn);
    own->send(getRequest(server.url("/held")), [&, probe](const HttpResponse&) { ran = true; });
    probe.reset();
    ASSERT_TRUE(server.waitForInFlight(1));

    own.reset();  // returns although the server still holds a reply: the transfer is aborted
    EXPECT_EQ(releasedOn.load(), std::this_thread::get_id());
    EXPECT_EQ(MainQueue::i().drain(), 1);  // the posted completion finds no client and does nothing
    EXPECT_FALSE(ran);
}

TEST_F(HttpClientTest, SendAfterShutdownFailsAsAValue) {
    client.shutdown();
    const HttpResponse response = fetch(getRequest(server.url("/x")));
    EXPECT_FALSE(response.succeeded);
    EXPECT_EQ(response.errorText, "HTTP client is shut down");
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(HttpClientTest, OverlongBodyFails) {
    server.queueReply(ScriptedReply::withStatus(200, std::string(100, 'x')));
    HttpRequest request = getRequest(server.url("/big"));
    request.maxBodyBytes = 10;
    const HttpResponse response = fetch(request);
    EXPECT_FALSE(response.succeeded);
    EXPECT_EQ(response.errorText, "Response body larger than 10 bytes");
}

TEST_F(HttpClientTest, CaBundlePathIsUsedForHttps) {
    client.setCaBundlePath("/nonexistent/frostvale-ca.pem");
    const HttpResponse response =
        fetch(getRequest("https://127.0.0.1:" + std::to_string(server.port()) + "/x"));
    EXPECT_FALSE(response.succeeded);
    EXPECT_NE(response.errorText.find("/nonexistent/frostvale-ca.pem"), std::string::npos)
        << response.errorText;
}

TEST_F(HttpClientTest, FailureLogLeavesOutQueryUserInfoAndBody) {
    RefusingLoopbackPort refusing;
    const std::string port = std::to_string(refusing.port());
    engine::LogCapture capture;
    HttpRequest login = postRequest(refusing.url("/api/v1/users/login?token=tok123#frag"),
                                    "login=bob&password=hunter2&fb_token=fb456");
    HttpRequest withUser = getRequest("http://bob:pw789@127.0.0.1:" + port + "/v2/phone?x=1");
    fetch(login);
    fetch(withUser);

    EXPECT_TRUE(
        capture.contains("[EE] HttpClient: POST http://127.0.0.1:" + port + "/api/v1/users/login failed: "));
    EXPECT_TRUE(capture.contains("[EE] HttpClient: GET http://127.0.0.1:" + port + "/v2/phone failed: "));
    for (const char* secret : {"tok123", "frag", "hunter2", "password", "fb456", "pw789", "bob"}) {
        EXPECT_EQ(capture.count(secret), 0) << secret;
    }
}

TEST(HttpClientShared, ResetForTestsGivesAFreshClientAndDropsTheOldCallbacks) {
    LoopbackHttpServer server;
    ScriptedReply held;
    held.hold = true;
    server.setDefaultReply(held);
    HttpClient* first = &HttpClient::i();
    EXPECT_EQ(first, &HttpClient::i());
    bool ran = false;
    first->send(getRequest(server.url("/held")), [&](const HttpResponse&) { ran = true; });
    ASSERT_TRUE(server.waitForRequests(1));

    HttpClient::resetForTests();
    EXPECT_EQ(HttpClient::i().pendingCount(), 0u);
    server.releaseHeld();
    std::optional<HttpResponse> fresh;
    HttpClient::i().send(getRequest(server.url("/fresh")), [&](const HttpResponse& r) { fresh = r; });
    ASSERT_TRUE(drainMainQueueUntil([&] { return fresh.has_value(); }));
    EXPECT_TRUE(fresh->succeeded);
    EXPECT_FALSE(ran);
    HttpClient::resetForTests();  // stop it before the server goes
}

TEST(HttpClientRedactedUrl, KeepsSchemeHostPortAndPathOnly) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"http://h.example:8080/api/v1/users/login?login=a&password=b",
         "http://h.example:8080/api/v1/users/login"},
        {"https://user:secret@h.example/v2/x#frag", "https://h.example/v2/x"},
        {"https://h.example/a@b/c?x=1", "https://h.example/a@b/c"},
        {"https://u@h.example?x=1", "https://h.example"},
        {"http://h.example/", "http://h.example/"},
        {"no-scheme/path?secret=1", "no-scheme/path"},
        {"http://h.example/x\r\n[EE] forged", "http://h.example/x%0D%0A[EE] forged"},
    };
    for (const auto& [url, expected] : cases) EXPECT_EQ(engine::redactedUrl(url), expected) << url;
}

}  // namespace
