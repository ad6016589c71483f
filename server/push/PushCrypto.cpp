/*
 * Wraps OpenSSL so that the rest of the push code handles keys as owned pointers and everything
 * else as byte strings. To encrypt a message, the browser's point is imported, a fresh key pair is
 * made, Ecdh joins the two, HmacSha256 derives the key and nonce, and Aes128GcmSeal closes the
 * record. Signing is a separate path that ends in the fixed 64-byte form. Failures come back as a
 * null key or an empty string, so callers must test each result; only RandomBytes throws. No state
 * is kept between calls.
 */
#include "push/PushCrypto.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/hmac.h>
#include <openssl/param_build.h>
#include <openssl/rand.h>

#include <cstring>
#include <stdexcept>

namespace pelluvia::server {
namespace {

constexpr const char* kGroup = "prime256v1";

const unsigned char* Bytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// One deleter for the OpenSSL types used here, picked by overload, so that each early return below
// frees what was made so far.
struct CtxFree {
  void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
  void operator()(OSSL_PARAM_BLD* b) const { OSSL_PARAM_BLD_free(b); }
  void operator()(OSSL_PARAM* p) const { OSSL_PARAM_free(p); }
  void operator()(BIGNUM* n) const { BN_free(n); }
  void operator()(ECDSA_SIG* s) const { ECDSA_SIG_free(s); }
};
template <class T>
using Owned = std::unique_ptr<T, CtxFree>;

// Builds a key from named parameters; `selection` tells OpenSSL whether to take a public key or a
// whole pair. The parameters stay the caller's, the returned key is owned by the result.
EcKey FromParams(const OSSL_PARAM* params, int selection) {
  Owned<EVP_PKEY_CTX> ctx(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
  EVP_PKEY* key = nullptr;
  if (!ctx || EVP_PKEY_fromdata_init(ctx.get()) <= 0 ||
      EVP_PKEY_fromdata(ctx.get(), &key, selection, const_cast<OSSL_PARAM*>(params)) <= 0) {
    return nullptr;
  }
  return EcKey(key);
}

// The size is compared first, so an empty string never has its first byte read.
bool IsUncompressedPoint(std::string_view point) {
  return point.size() == kP256PointBytes && static_cast<unsigned char>(point[0]) == 0x04;
}

}  // namespace

EcKey NewP256Key() { return EcKey(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", kGroup)); }

EcKey P256PublicKey(std::string_view point) {
  if (!IsUncompressedPoint(point)) return nullptr;
  const OSSL_PARAM params[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_PKEY_PARAM_GROUP_NAME, const_cast<char*>(kGroup), 0),
      OSSL_PARAM_construct_octet_string(OSSL_PKEY_PARAM_PUB_KEY, const_cast<char*>(point.data()), point.size()),
      OSSL_PARAM_construct_end()};
  // The import refuses a point off the curve; on P-256 (cofactor 1) every point on it is a good key.
  return FromParams(params, EVP_PKEY_PUBLIC_KEY);
}

EcKey P256KeyFromParts(std::string_view scalar, std::string_view point) {
  // Compressed points are refused here too, although OpenSSL could read them: the public key must
  // have the same 65-byte form everywhere.
  if (scalar.size() != 32 || !IsUncompressedPoint(point)) return nullptr;
  Owned<BIGNUM> d(BN_bin2bn(Bytes(scalar), static_cast<int>(scalar.size()), nullptr));
  Owned<OSSL_PARAM_BLD> build(OSSL_PARAM_BLD_new());
  if (!d || !build || !OSSL_PARAM_BLD_push_utf8_string(build.get(), OSSL_PKEY_PARAM_GROUP_NAME, kGroup, 0) ||
      !OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_PRIV_KEY, d.get()) ||
      !OSSL_PARAM_BLD_push_octet_string(build.get(), OSSL_PKEY_PARAM_PUB_KEY, point.data(), point.size())) {
    return nullptr;
  }
  // The builder keeps pointers to `d` and `point` rather than copies, so both must live until this
  // call has made the finished array.
  Owned<OSSL_PARAM> params(OSSL_PARAM_BLD_to_param(build.get()));
  if (!params) return nullptr;
  EcKey key = FromParams(params.get(), EVP_PKEY_KEYPAIR);
  if (!key) return nullptr;
  // The import takes the scalar and the point as given; this check proves that the one yields the
  // other. Without it a mismatched pair would sign with one key and announce another.
  Owned<EVP_PKEY_CTX> check(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
  if (!check || EVP_PKEY_pairwise_check(check.get()) != 1) return nullptr;
  return key;
}

bool IsP256(EVP_PKEY* key) {
  if (!key || !EVP_PKEY_is_a(key, "EC")) return false;
  char group[64] = {};
  size_t length = 0;
  // The group name is compared as well, since "EC" covers keys on other curves.
  return EVP_PKEY_get_group_name(key, group, sizeof group, &length) == 1 && std::strcmp(group, kGroup) == 0;
}

std::string PublicPoint(EVP_PKEY* key) {
  // Larger than a P-256 point, so a longer one can still be read; the form check at the end then
  // turns it into an empty string.
  unsigned char buffer[133] = {};
  size_t length = 0;
  if (!key || EVP_PKEY_get_octet_string_param(key, OSSL_PKEY_PARAM_PUB_KEY, buffer, sizeof buffer, &length) != 1) {
    return {};
  }
  std::string point(reinterpret_cast<char*>(buffer), length);
  return IsUncompressedPoint(point) ? point : std::string();
}

std::string Ecdh(EVP_PKEY* own, EVP_PKEY* peer) {
  Owned<EVP_PKEY_CTX> ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, own, nullptr));
  size_t length = 0;
  // The peer was checked on its way in (P256PublicKey): not again for every message.
  if (!ctx || EVP_PKEY_derive_init(ctx.get()) <= 0 || EVP_PKEY_derive_set_peer_ex(ctx.get(), peer, 0) <= 0 ||
      EVP_PKEY_derive(ctx.get(), nullptr, &length) <= 0) {
    return {};
  }
  std::string secret(length, '\0');
  // The call with a null buffer above only asked for the size; this one writes the secret and sets
  // `length` to the bytes really written.
  if (EVP_PKEY_derive(ctx.get(), reinterpret_cast<unsigned char*>(secret.data()), &length) <= 0) return {};
  secret.resize(length);
  return secret;
}

std::string HmacSha256(std::string_view key, std::string_view data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), Bytes(data), data.size(), digest, &length)) {
    return {};
  }
  return std::string(reinterpret_cast<char*>(digest), length);
}

std::string Aes128GcmSeal(std::string_view key, std::string_view nonce, std::string_view plaintext) {
  // OpenSSL gets the key and nonce as bare pointers without lengths, so a shorter string would be
  // read past its end.
  if (key.size() != 16 || nonce.size() != 12) return {};
  Owned<EVP_CIPHER_CTX> ctx(EVP_CIPHER_CTX_new());
  // GCM does not pad: the ciphertext is as long as the plaintext, and the tag takes the 16 bytes
  // after it. A plaintext of 10 bytes gives 26.
  std::string out(plaintext.size() + 16, '\0');
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  int written = 0;
  int last = 0;
  // The order matters: the tag exists only once the final step has run, and it is written right
  // behind the ciphertext.
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_gcm(), nullptr, Bytes(key), Bytes(nonce)) != 1 ||
      EVP_EncryptUpdate(ctx.get(), o, &written, Bytes(plaintext), static_cast<int>(plaintext.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx.get(), o + written, &last) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, 16, o + written + last) != 1) {
    return {};
  }
  out.resize(static_cast<size_t>(written + last) + 16);
  return out;
}

std::string SignEs256(EVP_PKEY* key, std::string_view data) {
  Owned<EVP_MD_CTX> ctx(EVP_MD_CTX_new());
  size_t length = 0;
  if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key) != 1 ||
      EVP_DigestSign(ctx.get(), nullptr, &length, Bytes(data), data.size()) != 1) {
    return {};
  }
  // The first call gives only an upper bound, as a DER signature varies in length. The second call
  // sets `length` to the true size, which the parser below is given.
  std::string der(length, '\0');
  if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(der.data()), &length, Bytes(data), data.size()) != 1)
    return {};
  const unsigned char* p = Bytes(der);
  Owned<ECDSA_SIG> sig(d2i_ECDSA_SIG(nullptr, &p, static_cast<long>(length)));
  if (!sig) return {};
  const BIGNUM* r = nullptr;
  const BIGNUM* s = nullptr;
  // `r` and `s` still belong to `sig` and must not be freed here.
  ECDSA_SIG_get0(sig.get(), &r, &s);
  std::string out(64, '\0');
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  // Each number is padded with zeros on the left: an `r` of 31 bytes gets one zero byte in front.
  // A number that does not fit in 32 bytes makes the call fail, and so the signature.
  if (BN_bn2binpad(r, o, 32) != 32 || BN_bn2binpad(s, o + 32, 32) != 32) return {};
  return out;
}

std::string RandomBytes(size_t count) {
  std::string out(count, '\0');
  // The string starts out as zeros, so returning it after a failure would pass off a predictable
  // value as random.
  if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(count)) != 1) {
    throw std::runtime_error("the random generator failed");
  }
  return out;
}

}  // namespace pelluvia::server
