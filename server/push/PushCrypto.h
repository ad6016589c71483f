// The cryptography of Web Push, over OpenSSL: P-256 keys (raw uncompressed points, as browsers give
// and take them), ECDH, HMAC-SHA-256, AES-128-GCM and ES256 signatures in the JOSE form (r || s).
#pragma once
#include <openssl/evp.h>

#include <memory>
#include <string>
#include <string_view>

namespace pelluvia::server {

struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using EcKey = std::unique_ptr<EVP_PKEY, KeyFree>;

inline constexpr size_t kP256PointBytes = 65;  // 0x04, x, y

// A fresh key pair; null only when OpenSSL fails.
EcKey NewP256Key();
// Null unless `point` is an uncompressed point on the curve.
EcKey P256PublicKey(std::string_view point);
// A key pair from its private scalar (32 bytes) and public point; null when they do not make one.
EcKey P256KeyFromParts(std::string_view scalar, std::string_view point);
// Whether `key` is a P-256 key (of either kind).
bool IsP256(EVP_PKEY* key);
// The key's public point, uncompressed (65 bytes); empty on failure.
std::string PublicPoint(EVP_PKEY* key);
// The shared secret of `own` (with its private half) and `peer`: 32 bytes, or empty on failure.
std::string Ecdh(EVP_PKEY* own, EVP_PKEY* peer);
std::string HmacSha256(std::string_view key, std::string_view data);
// The ciphertext followed by the 16-byte tag; empty on failure.
std::string Aes128GcmSeal(std::string_view key, std::string_view nonce, std::string_view plaintext);
// An ES256 signature of `data` as JWS carries it (r and s, 32 bytes each); empty on failure.
std::string SignEs256(EVP_PKEY* key, std::string_view data);
// `count` bytes from the system's generator; throws when it fails.
std::string RandomBytes(size_t count);

}  // namespace pelluvia::server
