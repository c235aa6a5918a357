/*
 * Hashes passwords and makes and hashes sign-in tokens. Each public function calls ready() first,
 * because libsodium must be initialised before its other calls.
 */
#include "server/Secrets.h"

#include <sodium.h>

#include <stdexcept>

namespace server {

namespace {

void ready() {
    // Runs once, even with several threads arriving together; a failed start is remembered, so
    // later calls throw too.
    static const bool started = sodium_init() >= 0;
    if (!started) throw std::runtime_error("libsodium can't start");
}

std::string hex(const unsigned char* bytes, size_t size) {
    // sodium_bin2hex also writes a closing NUL: 32 bytes need 65 characters, and pop_back leaves
    // 64.
    std::string out(size * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), bytes, size);
    out.pop_back();
    return out;
}

}  // namespace

std::string hashPassword(const std::string& password, PasswordCost cost) {
    ready();
    const bool minimal = cost == PasswordCost::Minimal;
    const unsigned long long ops = minimal ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const size_t mem = minimal ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), ops, mem,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("out of memory for the password hash");
    // The string carries its own salt and cost settings, so passwordMatches needs no PasswordCost.
    return out;
}

bool passwordMatches(const std::string& stored, const std::string& password) {
    ready();
    if (stored.size() >= crypto_pwhash_STRBYTES) return false;
    return crypto_pwhash_str_verify(stored.c_str(), password.data(), password.size()) == 0;
}

std::string newToken() {
    ready();
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    return hex(bytes, sizeof bytes);
}

// Unsalted and without a key, so equal tokens give equal digests and can be looked up.
std::string tokenHash(const std::string& token) {
    ready();
    unsigned char digest[32];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()),
                       token.size(), nullptr, 0);
    return hex(digest, sizeof digest);
}

}  // namespace server
