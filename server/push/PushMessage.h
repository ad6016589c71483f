// A push message's body as the browser decrypts it (RFC 8291): the payload encrypted to the
// subscription's keys with a fresh key pair and salt, in one aes128gcm record (RFC 8188).
#pragma once
#include <openssl/evp.h>

#include <string>
#include <string_view>

namespace pelluvia::server {

// Push services take bodies of up to 4096 bytes: the 86-byte header, the padding delimiter and
// the tag leave this much for the payload.
inline constexpr size_t kMaxPushPayloadBytes = 4096 - 86 - 1 - 16;

// The encrypted body; empty when the keys are unusable or the payload is too big.
std::string EncryptPushMessage(std::string_view payload, std::string_view uaPublic, std::string_view authSecret);
// The same with the sender's key pair and the salt given (for known-answer tests).
std::string EncryptPushMessage(std::string_view payload, std::string_view uaPublic, std::string_view authSecret,
                               EVP_PKEY* senderKey, std::string_view salt);

}  // namespace pelluvia::server
