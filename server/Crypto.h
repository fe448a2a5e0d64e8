#pragma once
// The few pieces of cryptography the board needs, on OpenSSL: random ids and
// secrets, a salted hash of a player's secret, and the ticket's signature.

#include <string>

namespace qm::board {

// `bytes` random bytes from the system's generator, as lower-case hex.
std::string RandomHex(size_t bytes);
// A random 31-bit course seed, never 0.
int RandomSeed();
std::string Sha256Hex(const std::string& data);
std::string HmacSha256Hex(const std::string& key, const std::string& data);
// Compares two texts in a time that depends on their length only, so a
// secret or a signature cannot be guessed byte by byte from answer times.
bool SameSecret(const std::string& a, const std::string& b);
// How a player's secret is kept: a hash of the salt and the secret. The
// secret is 256 random bits, not a password, so one round of SHA-256 is as
// good as a slow hash here.
std::string SecretHash(const std::string& salt, const std::string& secret);

}  // namespace qm::board
