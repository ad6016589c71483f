// What a browser and a push service do with a push, written for the tests on their own terms
// (OpenSSL's HKDF and signature checks, not the server's code): decrypt an aes128gcm body with the
// subscription's private key (RFC 8291), and check a VAPID Authorization header (RFC 8292).
#pragma once
#include <openssl/evp.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace pelluvia::servertest {

// A browser's side of a subscription: its key pair and auth secret.
struct BrowserKeys {
  BrowserKeys();  // fresh keys
  BrowserKeys(std::string_view privateScalar, std::string_view publicPoint, std::string_view auth);
  ~BrowserKeys();
  BrowserKeys(const BrowserKeys&) = delete;
  BrowserKeys& operator=(const BrowserKeys&) = delete;
  EVP_PKEY* key = nullptr;
  std::string publicPoint;  // 65 bytes
  std::string auth;         // 16 bytes
};

// The payload, or a description of what is wrong with the body.
struct Decrypted {
  std::optional<std::string> payload;
  std::string problem;
};
Decrypted DecryptPush(std::string_view body, const BrowserKeys& keys);

struct VapidCheck {
  std::string problem;  // empty when the header is sound
  nlohmann::json claims;
  std::string publicKey;  // k=, base64url
};
// Checks the header's form, the token's header and signature (with the key it names), and that
// its audience is `origin` and it expires within a day of `now`.
VapidCheck CheckVapid(const std::string& authorization, const std::string& origin, int64_t now);

}  // namespace pelluvia::servertest
