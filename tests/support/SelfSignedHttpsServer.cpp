/*
 * Answers HTTPS requests on a loopback port from one background thread. The constructor goes
 * through certificate, TLS context, socket and stop pipe in that order and starts the thread only
 * when all of them succeeded; an earlier return leaves listenFd_ at -1. The thread then waits on
 * the listening socket and the pipe together, and the destructor ends it by writing to the pipe.
 */
#include "tests/support/SelfSignedHttpsServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace testsupport {

// The OpenSSL objects of one server. Their free functions accept null, so a constructor that
// stopped half way is cleaned up too.
struct SelfSignedHttpsServer::Tls {
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    SSL_CTX* ctx = nullptr;
    ~Tls() {
        SSL_CTX_free(ctx);
        X509_free(cert);
        EVP_PKEY_free(key);
    }
};

namespace {

// Returns false in every case, so that a caller can report and leave in one statement.
bool fail(const char* what) {
    std::fprintf(stderr, "SelfSignedHttpsServer: %s\n", what);
    ERR_print_errors_fp(stderr);
    return false;
}

// A P-256 key and a self-signed certificate for 127.0.0.1, written to certFile as PEM.
bool makeCertificate(EVP_PKEY*& key, X509*& cert, const std::string& certFile) {
    key = EVP_EC_gen("P-256");
    cert = X509_new();
    if (!key || !cert) return fail("no key");
    // The field counts from zero: 2 means X.509 version 3, which extensions need.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Starts a minute in the past, so that a clock read slightly earlier still finds the
    // certificate valid.
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    // Issuer and subject are the same name, which together with signing by its own key makes it
    // self-signed.
    X509_set_issuer_name(cert, name);
    X509V3_CTX ext;
    X509V3_set_ctx_nodb(&ext);
    X509V3_set_ctx(&ext, cert, cert, nullptr, nullptr, 0);
    // Clients match an IP address against the subject alternative name; CA:TRUE lets the
    // certificate serve as its own trust anchor in a CA bundle.
    for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                              std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
        X509_EXTENSION* e = X509V3_EXT_conf_nid(nullptr, &ext, nid, value);
        if (!e || !X509_add_ext(cert, e, -1)) return fail("no extension");
        // X509_add_ext stored a copy, so this one is still ours to free.
        X509_EXTENSION_free(e);
    }
    // The signature covers the fields set above, so it has to come after them.
    if (!X509_sign(cert, key, EVP_sha256())) return fail("no signature");
    FILE* out = std::fopen(certFile.c_str(), "w");
    if (!out) return fail("can't write the certificate");
    const bool written = PEM_write_X509(out, cert) == 1;
    std::fclose(out);
    return written || fail("can't write the certificate");
}

}  // namespace

SelfSignedHttpsServer::SelfSignedHttpsServer() : tls_(std::make_unique<Tls>()) {
    if (!makeCertificate(tls_->key, tls_->cert, certificateFile())) return;
    tls_->ctx = SSL_CTX_new(TLS_server_method());
    if (!tls_->ctx || SSL_CTX_use_certificate(tls_->ctx, tls_->cert) != 1 ||
        SSL_CTX_use_PrivateKey(tls_->ctx, tls_->key) != 1) {
        fail("no TLS context");
        return;
    }
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Port 0 lets the system choose a free port; getsockname reads back which one it chose.
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 8) != 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        pipe(stopPipe_) != 0) {
        std::perror("SelfSignedHttpsServer: socket");
        if (fd >= 0) close(fd);
        return;
    }
    // Set before the thread starts, because serve() reads listenFd_.
    listenFd_ = fd;
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

SelfSignedHttpsServer::~SelfSignedHttpsServer() {
    // The byte wakes the poll in serve(), which has no timeout. The descriptors are closed only
    // after the join, when the thread no longer uses them.
    if (stopPipe_[1] >= 0) (void)!write(stopPipe_[1], "x", 1);
    if (thread_.joinable()) thread_.join();
    for (int fd : {listenFd_, stopPipe_[0], stopPipe_[1]})
        if (fd >= 0) close(fd);
}

std::string SelfSignedHttpsServer::baseUrl() const {
    return "https://127.0.0.1:" + std::to_string(port_);
}

void SelfSignedHttpsServer::serve() {
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN)) return;
        const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        ++connections_;
        timeval wait{5, 0};  // a client that stops talking does not hold the server
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        serveConnection(fd);
        close(fd);
    }
}

void SelfSignedHttpsServer::serveConnection(int fd) {
    SSL* ssl = SSL_new(tls_->ctx);
    if (!ssl) return;
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) == 1) {
        ++handshakes_;
        std::string request;
        char buffer[4096];
        // The headers may come in several pieces, so the search runs over everything received so
        // far.
        while (request.find("\r\n\r\n") == std::string::npos) {
            const int n = SSL_read(ssl, buffer, sizeof buffer);
            if (n <= 0) break;
            request.append(buffer, static_cast<size_t>(n));
        }
        static const char kReply[] =
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\nConnection: "
            "close\r\n\r\n{}";
        // sizeof counts the terminating null byte, which is not part of the reply.
        if (SSL_write(ssl, kReply, sizeof kReply - 1) > 0) ++answered_;
        SSL_shutdown(ssl);
    }
    SSL_free(ssl);
    // OpenSSL's error queue belongs to the thread; errors of this connection would otherwise
    // linger into the next.
    ERR_clear_error();
}

}  // namespace testsupport
