// The server's own application-server key pair for Web Push (VAPID, RFC 8292). Browsers bind
// their subscriptions to its public half; pushes carry a token signed with its private half. It is
// made once, on the first start, and kept in a PEM file only the server's user can read; every
// server on one database must share the file.
#pragma once
#include <cstdint>
#include <string>

#include "push/PushCrypto.h"

namespace pelluvia::server {

class VapidKey {
 public:
  // Reads the key at `path`, or makes one there (mode 0600) when there is none. Throws when the
  // file cannot be read or made, or holds no P-256 private key.
  static VapidKey LoadOrCreate(const std::string& path);
  explicit VapidKey(EcKey key);

  // The public key as browsers take it: the uncompressed point, base64url.
  const std::string& publicKeyBase64() const { return publicBase64_; }
  // The Authorization header's value for pushes to `audience` (the push service's origin), with a
  // token good until `expires` (Unix seconds). `subject`: the operator's contact (mailto: or
  // https:), left out when empty.
  std::string Authorization(const std::string& audience, int64_t expires, const std::string& subject) const;

 private:
  EcKey key_;
  std::string publicBase64_;
};

}  // namespace pelluvia::server
