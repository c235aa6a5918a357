#pragma once
// Passwords and sign-in tokens, through libsodium. Passwords are kept only as Argon2id hashes
// (salted, slow); tokens are 256 random bits handed to the player once and kept only as a
// BLAKE2b hash, so that a copy of the database signs no one in.
//
// Any thread. Throws std::runtime_error when libsodium cannot start or runs out of memory.

#include <string>

namespace server {

/// How much work one password hash costs: Interactive for the server, Minimal for tests
/// that sign up many players (never for real accounts).
enum class PasswordCost { Interactive, Minimal };

std::string hashPassword(const std::string& password, PasswordCost cost);
/// True when password matches the stored hash; false for any malformed hash.
bool passwordMatches(const std::string& stored, const std::string& password);

/// A fresh token: 64 hex digits.
std::string newToken();
/// The form a token is stored and looked up in.
std::string tokenHash(const std::string& token);

}  // namespace server
