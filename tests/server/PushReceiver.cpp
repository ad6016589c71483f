/*
 * The browser's side of Web Push. BrowserKeys holds a subscription's key pair and its auth secret,
 * DecryptPush opens a message body with them, and CheckVapid judges the sender's token without
 * needing them. Both functions report what is wrong as text, so a test can show it. They share the
 * helper that turns raw bytes into a public key.
 */
#include "PushReceiver.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/kdf.h>
#include <openssl/param_build.h>
#include <openssl/rand.h>

#include <memory>
#include <stdexcept>

#include "push/Base64Url.h"

namespace pelluvia::servertest {
namespace {

using server::Base64UrlDecode;

// OpenSSL takes unsigned bytes, and the header arithmetic below needs them too: a signed char
// above 0x7f would turn negative when widened.
const unsigned char* U(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// Gives null when the bytes are not a point OpenSSL accepts. Otherwise the caller owns the key and
// frees it.
EVP_PKEY* PublicKeyOf(std::string_view point) {
  OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_PKEY_PARAM_GROUP_NAME, const_cast<char*>("prime256v1"), 0),
                         OSSL_PARAM_construct_octet_string(OSSL_PKEY_PARAM_PUB_KEY, const_cast<char*>(point.data()),
                                                           point.size()),
                         OSSL_PARAM_construct_end()};
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr);
  EVP_PKEY* key = nullptr;
  if (ctx && EVP_PKEY_fromdata_init(ctx) > 0) EVP_PKEY_fromdata(ctx, &key, EVP_PKEY_PUBLIC_KEY, params);
  EVP_PKEY_CTX_free(ctx);
  return key;
}

// Extract and expand in a single call, with SHA-256. A failure gives an empty string instead of
// one of the asked length.
std::string Hkdf(std::string_view salt, std::string_view key, std::string_view info, size_t length) {
  EVP_KDF* kdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
  EVP_KDF_CTX* ctx = EVP_KDF_CTX_new(kdf);
  // The context holds its own reference to the algorithm, so this one can go at once.
  EVP_KDF_free(kdf);
  OSSL_PARAM params[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, const_cast<char*>("SHA256"), 0),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, const_cast<char*>(salt.data()), salt.size()),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, const_cast<char*>(key.data()), key.size()),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, const_cast<char*>(info.data()), info.size()),
      OSSL_PARAM_construct_end()};
  std::string out(length, '\0');
  const bool ok = ctx && EVP_KDF_derive(ctx, reinterpret_cast<unsigned char*>(out.data()), length, params) == 1;
  EVP_KDF_CTX_free(ctx);
  return ok ? out : std::string();
}

}  // namespace

BrowserKeys::BrowserKeys() {
  key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "prime256v1");
  // An uncompressed P-256 point: one marker byte and two coordinates of 32 bytes, 65 in all.
  unsigned char point[65];
  size_t length = 0;
  EVP_PKEY_get_octet_string_param(key, OSSL_PKEY_PARAM_PUB_KEY, point, sizeof point, &length);
  publicPoint.assign(reinterpret_cast<char*>(point), length);
  auth.resize(16);
  RAND_bytes(reinterpret_cast<unsigned char*>(auth.data()), 16);
}

BrowserKeys::BrowserKeys(std::string_view privateScalar, std::string_view point, std::string_view authSecret)
    : publicPoint(point), auth(authSecret) {
  BIGNUM* d = BN_bin2bn(U(privateScalar), static_cast<int>(privateScalar.size()), nullptr);
  OSSL_PARAM_BLD* build = OSSL_PARAM_BLD_new();
  OSSL_PARAM_BLD_push_utf8_string(build, OSSL_PKEY_PARAM_GROUP_NAME, "prime256v1", 0);
  OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_PRIV_KEY, d);
  OSSL_PARAM_BLD_push_octet_string(build, OSSL_PKEY_PARAM_PUB_KEY, point.data(), point.size());
  // The builder only points at the values pushed into it until this call copies them, so d must
  // live until here and is freed further down.
  OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(build);
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr);
  if (ctx && EVP_PKEY_fromdata_init(ctx) > 0) EVP_PKEY_fromdata(ctx, &key, EVP_PKEY_KEYPAIR, params);
  EVP_PKEY_CTX_free(ctx);
  OSSL_PARAM_free(params);
  OSSL_PARAM_BLD_free(build);
  BN_free(d);
  // Thrown after everything temporary is freed. The destructor does not run for a constructor that
  // throws, and there is no key to free in that case.
  if (!key) throw std::runtime_error("test browser key");
}

BrowserKeys::~BrowserKeys() { EVP_PKEY_free(key); }

Decrypted DecryptPush(std::string_view body, const BrowserKeys& keys) {
  // salt (16) | record size (4) | key id length (1) | key id: the sender's public point | records
  if (body.size() < 21) return {std::nullopt, "shorter than a header"};
  const std::string_view salt = body.substr(0, 16);
  // The record size is stored with its highest byte first: the bytes 00 00 10 00 give 4096.
  const uint32_t rs = static_cast<uint32_t>(U(body)[16]) << 24 | static_cast<uint32_t>(U(body)[17]) << 16 |
                      static_cast<uint32_t>(U(body)[18]) << 8 | U(body)[19];
  const size_t idLength = U(body)[20];
  // 17 is the least a record can hold, one delimiter byte and the 16-byte tag, so a body has at
  // least 21 + 65 + 17 = 103 bytes. The subtractions of 16 below rely on this.
  if (idLength != 65 || body.size() < 21 + idLength + 17) return {std::nullopt, "no sender key in the header"};
  const std::string_view senderPoint = body.substr(21, idLength);
  const std::string_view record = body.substr(21 + idLength);
  if (record.size() > rs) return {std::nullopt, "more than one record"};

  EVP_PKEY* sender = PublicKeyOf(senderPoint);
  if (!sender) return {std::nullopt, "the sender key is not a point"};
  EVP_PKEY_CTX* derive = EVP_PKEY_CTX_new_from_pkey(nullptr, keys.key, nullptr);
  std::string secret(32, '\0');
  size_t secretLength = secret.size();
  const bool derived = derive && EVP_PKEY_derive_init(derive) > 0 && EVP_PKEY_derive_set_peer(derive, sender) > 0 &&
                       EVP_PKEY_derive(derive, reinterpret_cast<unsigned char*>(secret.data()), &secretLength) > 0;
  EVP_PKEY_CTX_free(derive);
  // Freed before the result is looked at, so the early return leaves nothing behind.
  EVP_PKEY_free(sender);
  if (!derived) return {std::nullopt, "no shared secret"};

  // The zero byte is added as a char because a string literal stops at its terminator. The
  // receiver's point comes before the sender's; the other order gives different keys and the
  // record would not open.
  std::string info = std::string("WebPush: info") + '\0' + keys.publicPoint + std::string(senderPoint);
  // Two steps: the auth secret is mixed into the shared secret first, then the message's salt
  // turns the result into a 16-byte AES key and a 12-byte nonce.
  const std::string ikm = Hkdf(keys.auth, secret, info, 32);
  const std::string cek = Hkdf(salt, ikm, std::string("Content-Encoding: aes128gcm") + '\0', 16);
  // Used as it is, since the nonce is combined with the record's number and the only record is
  // number 0.
  const std::string nonce = Hkdf(salt, ikm, std::string("Content-Encoding: nonce") + '\0', 12);

  const std::string_view sealed = record.substr(0, record.size() - 16);
  // A copy, because the call that sets the tag takes a pointer to non-const data.
  std::string tag(record.substr(record.size() - 16));
  std::string plain(sealed.size(), '\0');
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  int written = 0;
  int last = 0;
  // The chain stops at the first failure. The tag has to be set before the final call, which is
  // the one that checks it, so nothing in plain is used until all four have succeeded.
  const bool opened =
      EVP_DecryptInit_ex(ctx, EVP_aes_128_gcm(), nullptr, U(cek), U(nonce)) == 1 &&
      EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(plain.data()), &written, U(sealed),
                        static_cast<int>(sealed.size())) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, tag.data()) == 1 &&
      EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(plain.data()) + written, &last) == 1;
  EVP_CIPHER_CTX_free(ctx);
  if (!opened) return {std::nullopt, "the record does not open with the subscription's keys"};
  plain.resize(static_cast<size_t>(written + last));
  while (!plain.empty() && plain.back() == '\0') plain.pop_back();  // padding
  // Byte 2 marks the last record and stands between the text and the zero padding: "hi", 2, 0, 0
  // loses its zeros, then the 2, and leaves "hi".
  if (plain.empty() || plain.back() != '\x02') return {std::nullopt, "no last-record delimiter"};
  plain.pop_back();
  return {plain, ""};
}

// Stops at the first thing wrong. The key and the claims are filled in as soon as they are read,
// so a token refused later still shows them.
VapidCheck CheckVapid(const std::string& authorization, const std::string& origin, int64_t now) {
  VapidCheck check;
  const std::string prefix = "vapid t=";
  const size_t comma = authorization.find(", k=");
  if (authorization.rfind(prefix, 0) != 0 || comma == std::string::npos) {
    check.problem = "not a vapid header: " + authorization;
    return check;
  }
  const std::string token = authorization.substr(prefix.size(), comma - prefix.size());
  // Skips the four characters of ", k=".
  check.publicKey = authorization.substr(comma + 4);
  const size_t dot1 = token.find('.');
  const size_t dot2 = token.rfind('.');
  // Equal positions mean a single dot, and a token needs two to have its three parts.
  if (dot1 == std::string::npos || dot1 == dot2) {
    check.problem = "not a JWT";
    return check;
  }
  auto header = Base64UrlDecode(token.substr(0, dot1));
  auto claims = Base64UrlDecode(token.substr(dot1 + 1, dot2 - dot1 - 1));
  auto signature = Base64UrlDecode(token.substr(dot2 + 1));
  auto key = Base64UrlDecode(check.publicKey);
  if (!header || !claims || !signature || !key) {
    check.problem = "not base64url";
    return check;
  }
  const auto h = nlohmann::json::parse(*header, nullptr, false);
  check.claims = nlohmann::json::parse(*claims, nullptr, false);
  // Text that is not JSON parses to a discarded value, which is no object, so it is refused here
  // too.
  if (!h.is_object() || h.value("alg", "") != "ES256" || h.value("typ", "") != "JWT") {
    check.problem = "token header " + *header;
    return check;
  }
  if (!check.claims.is_object() || check.claims.value("aud", "") != origin) {
    check.problem = "audience is not " + origin + ": " + *claims;
    return check;
  }
  const int64_t exp = check.claims.value("exp", int64_t{0});
  // A missing expiry counts as 0 and is refused as past. The limit is 24 hours: now + 86,400 still
  // passes, now + 86,401 does not.
  if (exp <= now || exp > now + 86'400) {
    check.problem = "expiry out of range: " + *claims;
    return check;
  }
  // The token carries the signature as two plain 32-byte numbers, while OpenSSL verifies the DER
  // form, hence the conversion that follows.
  if (signature->size() != 64) {
    check.problem = "signature is not r || s";
    return check;
  }
  ECDSA_SIG* sig = ECDSA_SIG_new();
  // set0 hands both numbers over to sig, so freeing sig frees them and they must not be freed
  // again.
  ECDSA_SIG_set0(sig, BN_bin2bn(U(*signature), 32, nullptr), BN_bin2bn(U(*signature) + 32, 32, nullptr));
  unsigned char* der = nullptr;
  // With a null pointer passed in, the call allocates the buffer itself, which is why der is freed
  // by hand below.
  const int derLength = i2d_ECDSA_SIG(sig, &der);
  ECDSA_SIG_free(sig);
  EVP_PKEY* publicKey = PublicKeyOf(*key);
  EVP_MD_CTX* md = EVP_MD_CTX_new();
  // The signature covers the first two parts and the dot between them as sent, still encoded.
  const std::string input = token.substr(0, dot2);
  const bool verified = publicKey && derLength > 0 && EVP_DigestVerifyInit(md, nullptr, EVP_sha256(), nullptr, publicKey) == 1 &&
                        EVP_DigestVerify(md, der, static_cast<size_t>(derLength), U(input), input.size()) == 1;
  EVP_MD_CTX_free(md);
  EVP_PKEY_free(publicKey);
  OPENSSL_free(der);
  if (!verified) check.problem = "the signature does not verify with k";
  return check;
}

}  // namespace pelluvia::servertest
