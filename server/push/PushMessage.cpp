#include "push/PushMessage.h"

#include "push/PushCrypto.h"

namespace pelluvia::server {
namespace {

constexpr uint32_t kRecordSize = 4096;

// HKDF (RFC 5869) with SHA-256, for outputs of one block at most.
std::string Hkdf(std::string_view salt, std::string_view ikm, std::string_view info, size_t length) {
  const std::string prk = HmacSha256(salt, ikm);
  std::string t = HmacSha256(prk, std::string(info) + '\x01');
  t.resize(length);
  return t;
}

}  // namespace

std::string EncryptPushMessage(std::string_view payload, std::string_view uaPublic, std::string_view authSecret) {
  EcKey sender = NewP256Key();
  if (!sender) return {};
  return EncryptPushMessage(payload, uaPublic, authSecret, sender.get(), RandomBytes(16));
}

std::string EncryptPushMessage(std::string_view payload, std::string_view uaPublic, std::string_view authSecret,
                               EVP_PKEY* senderKey, std::string_view salt) {
  if (payload.size() > kMaxPushPayloadBytes || authSecret.size() != 16 || salt.size() != 16) return {};
  EcKey ua = P256PublicKey(uaPublic);
  const std::string asPublic = PublicPoint(senderKey);
  if (!ua || asPublic.empty()) return {};
  const std::string ecdhSecret = Ecdh(senderKey, ua.get());
  if (ecdhSecret.empty()) return {};

  // The shared secret and the subscription's auth secret make the input key (RFC 8291 section 3.4),
  // the salt the content key and nonce (RFC 8188 section 2.2).
  std::string keyInfo = "WebPush: info";
  keyInfo += '\0';
  keyInfo.append(uaPublic);
  keyInfo.append(asPublic);
  const std::string ikm = Hkdf(authSecret, ecdhSecret, keyInfo, 32);
  const std::string cek = Hkdf(salt, ikm, std::string("Content-Encoding: aes128gcm") + '\0', 16);
  const std::string nonce = Hkdf(salt, ikm, std::string("Content-Encoding: nonce") + '\0', 12);

  std::string record(payload);
  record += '\x02';  // the last (and only) record, unpadded
  const std::string sealed = Aes128GcmSeal(cek, nonce, record);
  if (sealed.empty()) return {};

  std::string body(salt);
  for (int shift = 24; shift >= 0; shift -= 8) body += static_cast<char>((kRecordSize >> shift) & 0xff);
  body += static_cast<char>(asPublic.size());
  body += asPublic;
  body += sealed;
  return body;
}

}  // namespace pelluvia::server
