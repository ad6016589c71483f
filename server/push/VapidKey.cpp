/*
 * Loads the signing key from its PEM file or creates that file, then signs a token for each
 * audience asked for. The public half is encoded once, at construction, and reused in every
 * header. Failures to load or create the key throw, whereas a failed signature yields an empty
 * string.
 */
#include "push/VapidKey.h"

#include <fcntl.h>
#include <openssl/pem.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "push/Base64Url.h"

namespace pelluvia::server {
namespace {

struct BioFree {
  void operator()(BIO* b) const { BIO_free(b); }
};

EcKey ReadKey(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the push key file " + path);
  const std::string pem((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The BIO reads straight from `pem` without copying it, so the string must outlive it.
  std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  EcKey key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
  if (!key || !IsP256(key.get())) throw std::runtime_error("the push key file " + path + " holds no P-256 private key");
  return key;
}

EcKey MakeKey(const std::string& path) {
  EcKey key = NewP256Key();
  std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
  if (!key || !bio || PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
    throw std::runtime_error("cannot make a push key");
  }
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio.get(), &data);
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent);
  // O_EXCL lets just one process create the file; a server that loses the race drops its own new
  // key and reads the winner's.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == EEXIST) return ReadKey(path);  // another server made it first
    throw std::runtime_error("cannot create the push key file " + path + ": " + std::strerror(errno));
  }
  const bool written = write(fd, data, static_cast<size_t>(size)) == size && fsync(fd) == 0;
  close(fd);
  // A partly written file is removed, or the next start would find it and try to read it as the
  // key.
  if (!written) {
    unlink(path.c_str());
    throw std::runtime_error("cannot write the push key file " + path);
  }
  return key;
}

}  // namespace

VapidKey VapidKey::LoadOrCreate(const std::string& path) {
  if (path.empty()) throw std::runtime_error("no push key file given");
  return VapidKey(std::filesystem::exists(path) ? ReadKey(path) : MakeKey(path));
}

// Relies on key_ being declared before publicBase64_: the point is read from the member, as the
// parameter has already been moved from.
VapidKey::VapidKey(EcKey key) : key_(std::move(key)), publicBase64_(Base64UrlEncode(PublicPoint(key_.get()))) {}

std::string VapidKey::Authorization(const std::string& audience, int64_t expires, const std::string& subject) const {
  nlohmann::json claims{{"aud", audience}, {"exp", expires}};
  if (!subject.empty()) claims["sub"] = subject;
  const std::string input = Base64UrlEncode(R"({"typ":"JWT","alg":"ES256"})") + "." + Base64UrlEncode(claims.dump());
  const std::string signature = SignEs256(key_.get(), input);
  // PushSender takes an empty header as a push that cannot be sent and drops the reminder.
  if (signature.empty()) return {};
  return "vapid t=" + input + "." + Base64UrlEncode(signature) + ", k=" + publicBase64_;
}

}  // namespace pelluvia::server
