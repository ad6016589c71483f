/*
 * Computes the keyed digest of a code and obtains the key it needs. LoadCodeKey takes the
 * environment variable first, then an existing key file, and makes a new file only when there is
 * neither. Whatever the source, the key must be exactly 32 bytes, and anything else throws instead
 * of falling through to the next source. The key has to stay the same between runs, because
 * digests made under another key no longer match.
 */
#include "CodeHasher.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace pelluvia::server {
namespace {

constexpr size_t kKeyBytes = 32;

std::string FromHex(std::string_view hex) {
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  // An empty result stands for bad input, which the caller's length check then refuses. For good
  // input, "4f" gives 4 * 16 + 15 = 79.
  if (hex.size() % 2 != 0) return {};
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int hi = nibble(hex[i]);
    const int lo = nibble(hex[i + 1]);
    if (hi < 0 || lo < 0) return {};
    out += static_cast<char>(hi * 16 + lo);
  }
  return out;
}

std::string ReadKeyFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string key((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (key.size() != kKeyBytes) throw std::runtime_error("code key file " + path + " must hold 32 bytes");
  return key;
}

std::string MakeKeyFile(const std::string& path) {
  std::string key(kKeyBytes, '\0');
  if (getrandom(key.data(), key.size(), 0) != static_cast<ssize_t>(key.size())) {
    throw std::runtime_error("getrandom failed");
  }
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent);
  // O_EXCL fails when the file exists, so a key written since the caller's check is not
  // overwritten.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == EEXIST) return ReadKeyFile(path);  // another server made it first
    throw std::runtime_error("cannot create code key file " + path + ": " + std::strerror(errno));
  }
  const bool written = write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && fsync(fd) == 0;
  close(fd);
  if (!written) throw std::runtime_error("cannot write code key file " + path);
  return key;
}

}  // namespace

std::string CodeHasher::Hash(std::string_view canonicalCode) const {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha256(), key_.data(), static_cast<int>(key_.size()),
       reinterpret_cast<const unsigned char*>(canonicalCode.data()), canonicalCode.size(), digest, &length);
  // The digest is raw and may hold zero bytes, so its length is passed along.
  return std::string(reinterpret_cast<char*>(digest), length);
}

std::string LoadCodeKey(const std::string& keyFile) {
  // Set but empty counts as not set.
  if (const char* hex = std::getenv("PELLUVIA_CODE_KEY"); hex && *hex) {
    std::string key = FromHex(hex);
    if (key.size() != kKeyBytes) throw std::runtime_error("PELLUVIA_CODE_KEY must be 64 hex digits");
    return key;
  }
  if (keyFile.empty()) throw std::runtime_error("no code key: set PELLUVIA_CODE_KEY or --code-key-file");
  if (std::filesystem::exists(keyFile)) return ReadKeyFile(keyFile);
  return MakeKeyFile(keyFile);
}

}  // namespace pelluvia::server
