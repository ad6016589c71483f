// Codes are stored only as a keyed hash (HMAC-SHA-256), so a copy of the database does not reveal
// them. The key lives outside the database: from the environment, or a key file made on first run.
#pragma once
#include <string>
#include <string_view>

namespace pelluvia::server {

class CodeHasher {
 public:
  explicit CodeHasher(std::string key) : key_(std::move(key)) {}
  // Raw 32-byte digest of the canonical code.
  std::string Hash(std::string_view canonicalCode) const;

 private:
  std::string key_;
};

// The key: PELLUVIA_CODE_KEY (64 hex digits) when set, else the file at `keyFile`, which is created
// with 32 fresh random bytes (mode 0600) when it does not exist yet. Throws when neither works.
std::string LoadCodeKey(const std::string& keyFile);

}  // namespace pelluvia::server
