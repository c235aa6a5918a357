// The server's own TLS: with the build's test certificate it answers HTTPS on a loopback
// port, and a client that trusts only that certificate reaches it.

#include <gtest/gtest.h>
#include <httplib.h>

#include <unistd.h>

#include <filesystem>
#include <thread>

#include "server/Api.h"
#include "server/HttpServer.h"
#include "tests/server/ServerFixture.h"

namespace {

TEST(ServerTlsTest, ServesHttpsWithTheTestCertificate) {
    // The process id in the name keeps test processes that run at the same time from sharing a
    // database file.
    const std::string dir = testing::TempDir() + "/tls-" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    auto db = server::Database::open("sqlite:" + dir + "/server.sqlite");
    server::Api api(*db, servertest::shippedCourses());
    server::HttpOptions options;
    options.certificate = std::string(FROSTVALE_TEST_TLS_DIR) + "/test-cert.pem";
    options.privateKey = std::string(FROSTVALE_TEST_TLS_DIR) + "/test-key.pem";
    server::HttpServer https(api, options);
    // Port 0 lets the system pick a free port, and the returned number is what both clients
    // connect to. It is checked before the thread starts, so a failed bind leaves no thread to
    // join.
    const int port = https.bind("127.0.0.1", 0);
    ASSERT_GT(port, 0);
    std::thread serving([&] { https.serve(); });

    httplib::SSLClient client("127.0.0.1", port);
    // The server's own certificate doubles as the client's trust store, so verification stays on
    // and still passes without a public authority.
    client.set_ca_cert_path(options.certificate.c_str());
    client.enable_server_certificate_verification(true);
    const auto reply = client.Get("/api/v1/users/ratings?=");
    ASSERT_TRUE(reply) << httplib::to_string(reply.error());
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->body, "{\"users\":[]}");

    httplib::Client plain("127.0.0.1", port);
    // The result is false only when no HTTP response came back; even an error status would make it
    // true.
    EXPECT_FALSE(plain.Get("/api/v1/users/ratings?="));

    https.stop();
    serving.join();
    std::filesystem::remove_all(dir);
}

}  // namespace
