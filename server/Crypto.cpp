/*
 * Turns OpenSSL's raw bytes into lower-case hex text for ids, digests and signatures, and throws
 * when OpenSSL fails, so no caller gets a partly filled result.
 */
#include "server/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace qm::board {
namespace {

// High half of each byte first: 0x3A becomes "3a", so the text is 2n characters.
std::string Hex(const unsigned char* p, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    out += digits[p[i] >> 4];
    out += digits[p[i] & 15];
  }
  return out;
}

}  // namespace

std::string RandomHex(size_t bytes) {
  std::vector<unsigned char> b(bytes);
  if (RAND_bytes(b.data(), static_cast<int>(b.size())) != 1) throw std::runtime_error("no random bytes");
  return Hex(b.data(), b.size());
}

int RandomSeed() {
  unsigned char b[4];
  for (;;) {
    if (RAND_bytes(b, 4) != 1) throw std::runtime_error("no random bytes");
    // Masking the top bit keeps the seed from going negative: bytes 80 00 01 02 give 258.
    const int s = static_cast<int>(((b[0] & 0x7Fu) << 24) | (b[1] << 16) | (b[2] << 8) | b[3]);
    // A zero is drawn again, not mapped to another seed, which would then come up twice as often.
    if (s != 0) return s;
  }
}

std::string Sha256Hex(const std::string& data) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (EVP_Digest(data.data(), data.size(), md, &n, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 failed");
  return Hex(md, n);
}

std::string HmacSha256Hex(const std::string& key, const std::string& data) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
            data.size(), md, &n))
    throw std::runtime_error("HMAC failed");
  return Hex(md, n);
}

bool SameSecret(const std::string& a, const std::string& b) {
  // The sizes must match first, as CRYPTO_memcmp reads a.size() bytes from both.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// Changing the order or the colon would make hashes already stored stop matching.
std::string SecretHash(const std::string& salt, const std::string& secret) { return Sha256Hex(salt + ":" + secret); }

}  // namespace qm::board
