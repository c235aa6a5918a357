#pragma once
// A real HTTPS server on 127.0.0.1 for tests, with a certificate it makes for itself when it
// starts (self-signed, for the address 127.0.0.1, valid for a day). A client that verifies its
// peer against the system's store refuses it; one given certificateFile() as its CA bundle
// trusts it, which shows that a refusal is the certificate's and not a broken server.
//
// It listens on an ephemeral port and serves connections one after another on one thread:
// the TLS handshake, then one request read up to its blank line, answered with 200 and the
// JSON body "{}". Counters are atomic; every member may be called from any thread. The
// destructor stops the thread.

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "tests/support/TempDir.h"

namespace testsupport {

class SelfSignedHttpsServer {
public:
    SelfSignedHttpsServer();
    ~SelfSignedHttpsServer();
    SelfSignedHttpsServer(const SelfSignedHttpsServer&) = delete;
    SelfSignedHttpsServer& operator=(const SelfSignedHttpsServer&) = delete;

    /// False when the certificate or the socket could not be made (the reason went to stderr).
    bool listening() const { return listenFd_ >= 0; }
    /// "https://127.0.0.1:<port>"
    std::string baseUrl() const;
    /// The certificate as a PEM file.
    std::string certificateFile() const { return folder_.file("cert.pem"); }
    /// Connections whose TLS handshake completed, and requests answered.
    int handshakes() const { return handshakes_.load(); }
    int answered() const { return answered_.load(); }
    /// Connections accepted (also those whose handshake the client broke off).
    int connections() const { return connections_.load(); }

private:
    struct Tls;
    void serve();
    void serveConnection(int fd);

    TempDir folder_{false};
    std::unique_ptr<Tls> tls_;
    int listenFd_ = -1;
    int port_ = 0;
    int stopPipe_[2] = {-1, -1};
    std::atomic<int> handshakes_{0};
    std::atomic<int> answered_{0};
    std::atomic<int> connections_{0};
    std::thread thread_;  // last: starts once the members above exist
};

}  // namespace testsupport
