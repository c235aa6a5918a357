#include "game/server/RequestBase.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "rapidjson/document.h"
#include "tests/game/server/ClientFixture.h"
#include "tests/support/SelfSignedHttpsServer.h"

using namespace game;
using clienttest::ClientFixture;
using testsupport::RecordedRequest;
using testsupport::ScriptedReply;

namespace {

struct Outcome {
    Error error;
    bool object = false;  // the document handed over is an object
    int calls = 0;
};

class RequestBaseTest : public ClientFixture {
protected:
    /// Sends one request and waits until every completion has run (and a little longer, so a
    /// second call of the callback would be seen).
    Outcome send(RequestBase::Method method, const RequestBase::Params& params,
                 RequestBase::Options options = {}, const char* base = RequestBase::kURLBaseV1) {
        auto outcome = std::make_shared<Outcome>();
        RequestBase::Request(
            method, base, "calls/x", params,
            [outcome](const Error& error, const rapidjson::Document& document) {
                outcome->error = error;
                outcome->object = document.IsObject();
                ++outcome->calls;
            },
            options);
        EXPECT_EQ(outcome->calls, 0) << "never inside the call";
        EXPECT_TRUE(settle());
        engine::MainQueue::i().drain();
        return *outcome;
    }
    Outcome get(const RequestBase::Params& params = {}, RequestBase::Options options = {}) {
        return send(RequestBase::Method::Get, params, options);
    }
};

TEST_F(RequestBaseTest, ParametersGoOutInKeyOrderFormEncodedInTheQueryOrTheBody) {
    struct Case {
        RequestBase::Params params;
        std::string query;
    };
    const Case cases[] = {
        {{{"b", "2"}, {"a", "1"}}, "a=1&b=2"},
        {{}, ""},
        {{{"", ""}}, "="},
        {{{"name", "Tom & Jerry=1+1 100%"}}, "name=Tom%20%26%20Jerry%3D1%2B1%20100%25"},
        {{{"n\xC3\xA4me", "\xD0\x9B\xD1\x8B\xD0\xB6\xD0\xB8"}, {"safe", "A-z_0.9~"}},
         "n%C3%A4me=%D0%9B%D1%8B%D0%B6%D0%B8&safe=A-z_0.9~"},
        {{{"path", "/a?b#c"}}, "path=%2Fa%3Fb%23c"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RequestBase::encodeParams(c.params), c.query);
    }
    server_.setDefaultReply(ScriptedReply::json("{}"));
    (void)send(RequestBase::Method::Get, cases[3].params);
    (void)send(RequestBase::Method::Post, cases[3].params);
    (void)send(RequestBase::Method::Post, {});
    (void)send(RequestBase::Method::Get, {}, {}, RequestBase::kURLBaseV2);
    const std::vector<RecordedRequest> sent = server_.requests();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].method, "GET");
    EXPECT_EQ(sent[0].target, "/api/v1/calls/x?" + cases[3].query);
    EXPECT_EQ(sent[0].body, "");
    EXPECT_EQ(sent[1].method, "POST");
    EXPECT_EQ(sent[1].target, "/api/v1/calls/x");
    EXPECT_EQ(sent[1].body, cases[3].query);
    EXPECT_EQ(sent[1].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(sent[2].body, "");
    EXPECT_EQ(sent[3].target, "/v2/calls/x?") << "the question mark is there without parameters";
}

TEST_F(RequestBaseTest, TheBaseUrlsAreSettingsWithTheLoopbackServerAsDefault) {
    (void)RequestBase::setServerRoot("");
    EXPECT_EQ(RequestBase::baseUrl(RequestBase::kURLBaseV1), "http://127.0.0.1:8750/api/v1/");
    EXPECT_EQ(RequestBase::baseUrl(RequestBase::kURLBaseV2), "http://127.0.0.1:8750/v2/");
    Settings::i()->setValue<std::string>("base_url_v1", server_.url("/site/"));
    Settings::i()->setValue<std::string>("base_url_v2", server_.url("/game/"));
    Settings::resetForTests();  // read back from the file
    server_.setDefaultReply(ScriptedReply::json("{}"));
    (void)send(RequestBase::Method::Get, {});
    (void)send(RequestBase::Method::Get, {}, {}, RequestBase::kURLBaseV2);
    const std::vector<RecordedRequest> sent = server_.requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].target, "/site/calls/x?");
    EXPECT_EQ(sent[1].target, "/game/calls/x?");
    ASSERT_TRUE(RequestBase::setServerRoot("http://10.0.0.2:9000/"));
    EXPECT_EQ(RequestBase::baseUrl(RequestBase::kURLBaseV1), "http://10.0.0.2:9000/api/v1/")
        << "the run's server wins";
    EXPECT_EQ(RequestBase::baseUrl(RequestBase::kURLBaseV2), "http://10.0.0.2:9000/v2/");
}

TEST_F(RequestBaseTest, TheRunsServerIsASchemeAHostAndAPortOnly) {
    for (const char* good :
         {"http://127.0.0.1:8750", "https://game.example.org", "http://h:1/", "http://[::1]:80"}) {
        EXPECT_TRUE(RequestBase::setServerRoot(good)) << good;
    }
    ASSERT_TRUE(RequestBase::setServerRoot("http://h:2"));
    for (const char* bad :
         {"ftp://h:1", "h:1", "http://", "http://h:0", "http://h:65536", "http://h:", "http://h/x",
          "http://h:1?a=b", "http://u:p@h:1", "http://h h", "http://h:1#f", "http://h\n"}) {
        EXPECT_FALSE(RequestBase::setServerRoot(bad)) << bad;
    }
    EXPECT_EQ(RequestBase::baseUrl(RequestBase::kURLBaseV1), "http://h:2/api/v1/")
        << "a refused root changes nothing";
}

TEST_F(RequestBaseTest, EveryReplyEndsInItsErrorItsBoxAndOneCallback) {
    struct Case {
        const char* what;
        ScriptedReply reply;
        int code, httpCode;
        std::string text, description;
    };
    const std::string tenMegabytes(10u << 20, ' ');
    const Case cases[] = {
        {"an object", ScriptedReply::json(R"({"ok":1})"), 0, 0, "", ""},
        {"a refusal in words", ScriptedReply::json(R"({"message":"Wrong e-mail"})"), 2, 0, "Wrong e-mail",
         "Wrong e-mail"},
        {"a message that is no string", ScriptedReply::json(R"({"message":5})"), 0, 0, "", ""},
        {"no JSON", ScriptedReply::json("<html>oops</html>"), 1, 0, "Incorrect date format",
         "Incorrect date format"},
        {"an empty body", ScriptedReply::json(""), 1, 0, "Incorrect date format", "Incorrect date format"},
        {"an array", ScriptedReply::json(R"([{"message":"x"}])"), 1, 0, "Incorrect date format",
         "Incorrect date format"},
        {"too deep", ScriptedReply::json(std::string(100, '[') + std::string(100, ']')), 1, 0,
         "Incorrect date format", "Incorrect date format"},
        {"401", ScriptedReply::withStatus(401, R"({"message":"no"})"), 2, 401, "HTTP status 401",
         "Invalid username and / or password"},
        {"500", ScriptedReply::withStatus(500), 1, 500, "HTTP status 500", "Connection error"},
        {"502", ScriptedReply::withStatus(502), 1, 502, "HTTP status 502", "Server not found"},
        {"10 MB", ScriptedReply::json("{\"a\":\"" + tenMegabytes + "\"}"), 1, 200,
         "Response body larger than 4194304 bytes", "Connection error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes_.clear();
        server_.queueReply(c.reply);
        const Outcome got = get();
        EXPECT_EQ(got.calls, 1);
        EXPECT_EQ(got.error.code, c.code);
        EXPECT_EQ(got.error.httpCode, c.httpCode);
        EXPECT_EQ(got.error.text, c.text);
        EXPECT_EQ(got.error.description, c.description);
        const bool parsed = c.code == 0 || (c.code == 2 && c.httpCode == 0);
        EXPECT_EQ(got.object, parsed) << "the document is the parsed object, or null";
        if (c.code == 0) {
            EXPECT_TRUE(boxes_.empty());
        } else {
            ASSERT_EQ(boxes_.size(), 1u);
            EXPECT_EQ(boxes_[0].title, "Frostvale");
            EXPECT_EQ(boxes_[0].text, got.error.text);
            EXPECT_FALSE(got.error.text.empty());
            EXPECT_TRUE(log_.contains("[EE] Error of ErrorHandler: " + got.error.text));
        }
    }
}

TEST_F(RequestBaseTest, ASilentCallShowsNoBoxButItsCallbackHearsTheError) {
    server_.queueReply(ScriptedReply::withStatus(502));
    const Outcome got = get({}, RequestOptions{true, false});
    EXPECT_EQ(got.calls, 1);
    EXPECT_EQ(got.error.code, 1);
    EXPECT_EQ(got.error.description, "Server not found");
    EXPECT_TRUE(boxes_.empty());
    EXPECT_FALSE(log_.contains("[EE] Error of ErrorHandler"));
}

TEST_F(RequestBaseTest, NoServerAndASilentServerEndInAConnectionErrorInTime) {
    testsupport::RefusingLoopbackPort refusing;
    ASSERT_TRUE(RequestBase::setServerRoot("http://127.0.0.1:" + std::to_string(refusing.port())));
    Outcome got = get();
    EXPECT_EQ(got.calls, 1);
    EXPECT_EQ(got.error.code, 1);
    EXPECT_EQ(got.error.httpCode, 0);
    EXPECT_EQ(got.error.description, "Connection error");
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_NE(boxes_[0].text.find("connect"), std::string::npos) << boxes_[0].text;

    ASSERT_TRUE(RequestBase::setServerRoot(server_.baseUrl()));
    Settings::i()->setValue("server_timeout_seconds", 0.2);
    ScriptedReply late = ScriptedReply::json("{}");
    late.delay = std::chrono::seconds(3);
    server_.queueReply(late);
    const auto start = std::chrono::steady_clock::now();
    got = get();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(got.calls, 1);
    EXPECT_EQ(got.error.code, 1);
    EXPECT_EQ(got.error.description, "Connection error");
    EXPECT_NE(got.error.text.find("timed out"), std::string::npos) << got.error.text;
}

TEST_F(RequestBaseTest, AnHttpsServerWithACertificateOfItsOwnIsRefused) {
    testsupport::SelfSignedHttpsServer https;
    ASSERT_TRUE(https.listening());
    ASSERT_TRUE(RequestBase::setServerRoot(https.baseUrl()));
    Outcome got = get({{"password", "pw"}});
    EXPECT_EQ(got.calls, 1);
    EXPECT_EQ(got.error.code, 1);
    EXPECT_EQ(got.error.description, "Connection error");
    EXPECT_EQ(boxes_.size(), 1u);
    EXPECT_GE(https.connections(), 1);
    EXPECT_EQ(https.answered(), 0) << "nothing was sent to an unverified peer";
    // The same server, once its certificate is trusted: the refusal was the certificate's.
    engine::HttpClient::i().setCaBundlePath(https.certificateFile());
    got = get();
    EXPECT_EQ(got.error.code, 0) << got.error.text;
    EXPECT_EQ(https.answered(), 1);
}

TEST_F(RequestBaseTest, TheRequestLineLeavesOutCredentialsAndQuietRepliesAreNotLogged) {
    server_.setDefaultReply(ScriptedReply::json(R"({"token":"tok-from-server"})"));
    const RequestBase::Params params{{"email", "a@b.c"},
                                     {"password", "pw-1"},
                                     {"repeat_password", "pw-1"},
                                     {"fb_token", "fb-2"},
                                     {"token", "tk-3"}};
    (void)get(params, RequestOptions{false, true});
    (void)send(RequestBase::Method::Post, params);
    EXPECT_TRUE(log_.contains("[II] Request: " + server_.url("/api/v1/calls/x") +
                              "?email=a%40b.c&fb_token=***&password=***&repeat_password=***&token=***"));
    EXPECT_TRUE(log_.contains("[II] Response: (not logged: holds a token)"));
    Settings::i()->setValue<std::string>("base_url_v1", "http://op:op-secret@127.0.0.1:1/api/v1/");
    (void)RequestBase::setServerRoot("");
    (void)get(params, RequestOptions{true, false});
    EXPECT_TRUE(log_.contains("[II] Request: http://127.0.0.1:1/api/v1/calls/x?email="));
    for (const std::string& line : log_.lines()) {
        for (const char* secret : {"pw-1", "fb-2", "tk-3"})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
    EXPECT_EQ(log_.count("tok-from-server"), 1) << "only the reply that was not quiet";
    EXPECT_EQ(server_.requests()[1].body,
              "email=a%40b.c&fb_token=fb-2&password=pw-1&repeat_password=pw-1&token=tk-3")
        << "the server gets them all the same";
}

TEST_F(RequestBaseTest, ARequestAfterTheClientStoppedStillCallsBackOnceWithAnError) {
    engine::HttpClient::i().shutdown();
    const Outcome got = get();
    EXPECT_EQ(got.calls, 1);
    EXPECT_EQ(got.error.code, 1);
    EXPECT_EQ(server_.requestCount(), 0u);
}

}  // namespace
