// The pieces of Web Push on their own: the message encryption against the published example
// (RFC 8291, appendix A) and the tests' own decryption of it, base64url, the endpoint rules and
// which peer addresses a push may reach, and how a push service's Retry-After is read.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <ctime>
#include <limits>
#include <optional>

#include "PushReceiver.h"
#include "push/Base64Url.h"
#include "push/PeerAddress.h"
#include "push/PushCrypto.h"
#include "push/PushMessage.h"
#include "push/PushRules.h"
#include "push/RetryAfter.h"
#include "push/VapidKey.h"

namespace pelluvia::servertest {
namespace {

using namespace pelluvia::server;

// Text that does not decode becomes a visible message rather than an empty string, so a mistyped
// constant fails the comparison it is used in and can be recognised there.
std::string B64(const char* text) { return Base64UrlDecode(text).value_or("(not base64url)"); }

// RFC 8291 appendix A.
const char* const kPlaintext = "When I grow up, I want to be a watermelon";
// These constants stay in base64url as published and go through B64 before use.
const char* const kSenderPrivate = "yfWPiYE-n46HLnH0KqZOF1fJJU3MYrct3AELtAQ-oRw";
const char* const kSenderPublic =
    "BP4z9KsN6nGRTbVYI_c7VJSPQTBtkgcy27mlmlMoZIIgDll6e3vCYLocInmYWAmS6TlzAC8wEqKK6PBru3jl7A8";
const char* const kBrowserPrivate = "q1dXpw3UpT5VOmu_cf_v6ih07Aems3njxI-JWgLcM94";
const char* const kBrowserPublic =
    "BCVxsr7N_eNgVRqvHtD0zTZsEc6-VV-JvLexhqUzORcxaOzi6-AYWXvTBHm4bjyPjs7Vd8pZGH6SRpkNtoIAiw4";
const char* const kAuth = "BTBZMqHH6r4Tts7J_aSIgg";
const char* const kSalt = "DGv6ra1nlYgDCS1FRnbzlw";
// Used in both directions: as the result the encryption must reach, and as the input that proves
// the tests' own decryption.
const char* const kBody =
    "DGv6ra1nlYgDCS1FRnbzlwAAEABBBP4z9KsN6nGRTbVYI_c7VJSPQTBtkgcy27mlmlMoZIIgDll6e3vCYLocInmYWAmS6TlzAC8wEqKK6PBru3jl7A_"
    "yl95bQpu6cVPTpK4Mqgkf1CXztLVBSt2Ks3oZwbuwXPXLWyouBWLVWGNWQexSgSxsj_Qulcy4a-fN";

TEST(PushMessage, EncryptsThePublishedExampleByteForByte) {
  EcKey sender = P256KeyFromParts(B64(kSenderPrivate), B64(kSenderPublic));
  ASSERT_TRUE(sender);
  // Passing the sender key and the salt fixes the two values that are otherwise made anew for each
  // message; only then can the output be compared byte for byte.
  const std::string body = EncryptPushMessage(kPlaintext, B64(kBrowserPublic), B64(kAuth), sender.get(), B64(kSalt));
  EXPECT_EQ(Base64UrlEncode(body), kBody);
}

TEST(PushMessage, WhatItSendsOpensWithTheBrowsersKeysOnly) {
  const BrowserKeys example(B64(kBrowserPrivate), B64(kBrowserPublic), B64(kAuth));
  // Checked first against the published message, because a mistake made alike in encryption and in
  // this decryption would pass the round trips below.
  EXPECT_EQ(DecryptPush(B64(kBody), example).payload.value_or("(none)"), kPlaintext) << "the tests' own decryption";

  const BrowserKeys browser;
  const std::string payload = R"({"title":"Pelluvia","text":"くらげが餌を欲しがっています。","kind":"hunger"})";
  const std::string body = EncryptPushMessage(payload, browser.publicPoint, browser.auth);
  EXPECT_EQ(DecryptPush(body, browser).payload.value_or("(none)"), payload);
  EXPECT_NE(EncryptPushMessage(payload, browser.publicPoint, browser.auth), body) << "a fresh key and salt each time";
  const BrowserKeys other;
  EXPECT_FALSE(DecryptPush(body, other).payload);
  std::string tampered = body;
  // The last 16 bytes are the authentication tag, so the byte 20 from the end is still ciphertext.
  // One flipped bit there makes the tag wrong, and no payload may come out.
  tampered[tampered.size() - 20] ^= 1;
  EXPECT_FALSE(DecryptPush(tampered, browser).payload);

  // The header takes 86 bytes (salt 16, record size 4, key length 1, key 65), the delimiter 1 and
  // the tag 16. That is 103, which leaves 3993 of the 4096 for the payload.
  EXPECT_EQ(EncryptPushMessage(std::string(kMaxPushPayloadBytes, 'x'), browser.publicPoint, browser.auth).size(), 4096u);
  // Failure is reported as an empty string, also for bad keys below, so a caller has to check for
  // it before sending.
  EXPECT_EQ(EncryptPushMessage(std::string(kMaxPushPayloadBytes + 1, 'x'), browser.publicPoint, browser.auth), "");
  std::string offCurve = browser.publicPoint;
  // Byte 64 is the last of the 65-byte point and ends its Y; with the lowest bit flipped, Y no
  // longer belongs to X.
  offCurve[64] ^= 1;
  EXPECT_EQ(EncryptPushMessage(payload, offCurve, browser.auth), "");
  // Five bytes, where the auth secret has to be 16.
  EXPECT_EQ(EncryptPushMessage(payload, browser.publicPoint, "short"), "");
}

TEST(PushMessage, TheVapidTokenNamesTheServiceAndVerifiesWithTheKeyItCarries) {
  const VapidKey key(NewP256Key());
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  const std::string header = key.Authorization("https://push.example.net", now + 3600, "mailto:ops@example.org");
  const VapidCheck check = CheckVapid(header, "https://push.example.net", now);
  EXPECT_EQ(check.problem, "");
  EXPECT_EQ(check.publicKey, key.publicKeyBase64());
  EXPECT_EQ(check.claims["sub"], "mailto:ops@example.org");
  // The token is bound to one push service's origin, so the same header must fail at another.
  EXPECT_NE(CheckVapid(header, "https://elsewhere.example.net", now).problem, "");
  const VapidKey other(NewP256Key());
  // Keeps the signed token as it is and swaps only the public key after it, so the signature check
  // is what has to fail.
  const std::string forged = header.substr(0, header.find(", k=")) + ", k=" + other.publicKeyBase64();
  EXPECT_EQ(CheckVapid(forged, "https://push.example.net", now).problem, "the signature does not verify with k");
  // With no subject configured, the claim is left out instead of being sent empty.
  EXPECT_FALSE(CheckVapid(key.Authorization("https://push.example.net", now + 3600, ""), "https://push.example.net", now)
                   .claims.contains("sub"));
}

TEST(Base64Url, RoundTripsAndRefusesWhatIsNotIt) {
  // The lengths cover each remainder of three bytes. The last pair needs both characters that
  // differ from ordinary base64: fb ff splits into 62, 63 and 60, written "-", "_" and "8".
  const struct {
    const char* bytes;
    const char* text;
  } cases[] = {{"", ""}, {"f", "Zg"}, {"fo", "Zm8"}, {"foo", "Zm9v"}, {"foob", "Zm9vYg"}, {"\xfb\xff", "-_8"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Base64UrlEncode(c.bytes), c.text);
    EXPECT_EQ(Base64UrlDecode(c.text), c.bytes);
  }
  // Encoding writes no padding, but complete padding is accepted when reading.
  EXPECT_EQ(Base64UrlDecode("Zg=="), "f");
  EXPECT_EQ(Base64UrlDecode("Zm8="), "fo");
  // "Z" and "Zm9vY" leave one character over, which is 6 bits and less than a byte. The others use
  // + or /, hold a blank, or have padding that is incomplete or misplaced.
  for (const char* bad : {"Z", "Zm9vY", "Zm+v", "Zm/v", "Zm 9", "Zg=", "Z===", "=Zg="}) EXPECT_FALSE(Base64UrlDecode(bad)) << bad;
}

TEST(PushRules, EndpointsAreHttpsWithAPlainHost) {
  const struct {
    const char* endpoint;
    bool allowHttp;
    const char* origin;  // empty: refused
  } cases[] = {
      {"https://push.example.net/send/abc", false, "https://push.example.net"},
      {"https://Push.Example.NET:443/send/abc?x=1", false, "https://push.example.net"},
      {"https://push.example.net:8443/a", false, "https://push.example.net:8443"},
      {"https://[2001:db8::1]:8443/a", false, "https://[2001:db8::1]:8443"},
      {"https://push.example.net", false, "https://push.example.net"},
      {"http://127.0.0.1:8080/push/a", true, "http://127.0.0.1:8080"},
      {"http://127.0.0.1:80/push/a", true, "http://127.0.0.1"},
      {"http://push.example.net/send/abc", false, ""},
      {"ftp://push.example.net/a", true, ""},
      {"https://user:pw@push.example.net/a", false, ""},
      {"https://push.example.net@evil.example/a", false, ""},
      {"https:///a", false, ""},
      {"https://:443/a", false, ""},
      {"https://push.example.net:0/a", false, ""},
      {"https://push.example.net:65536/a", false, ""},
      {"https://push.example.net:44a/a", false, ""},
      {"https://push.example.net/a b", false, ""},
      {"https://push.example.net/a#frag", false, ""},
      {"https://push.example.net\\@evil/a", false, ""},
      {"https://-push.example.net/a", false, ""},
      {"https://[::1/a", false, ""},
      {"https://push.éxample.net/a", false, ""},
      {"HTTPS://push.example.net/a", false, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(EndpointOrigin(c.endpoint, c.allowHttp), c.origin) << c.endpoint;
  // The address is well formed, so its length alone is the reason for refusal.
  EXPECT_EQ(EndpointOrigin("https://push.example.net/" + std::string(kMaxEndpointBytes, 'a'), false), "");
  // Host and port are kept; the path and query are left out.
  EXPECT_EQ(EndpointHost("https://push.example.net:8443/secret/part?x"), "push.example.net:8443");
}

TEST(PeerAddress, OnlyPublicAddressesAreReached) {
  const struct {
    const char* address;
    bool allowed;
    bool allowedWithLoopback;
  } cases[] = {
      {"142.250.74.42", true, true},   {"8.8.8.8", true, true},         {"127.0.0.1", false, true},
      {"127.9.9.9", false, true},      {"10.1.2.3", false, false},      {"172.16.0.1", false, false},
      {"172.31.255.255", false, false}, {"172.32.0.1", true, true},     {"192.168.1.1", false, false},
      {"169.254.169.254", false, false}, {"100.64.0.1", false, false},  {"0.0.0.0", false, false},
      {"224.0.0.1", false, false},     {"255.255.255.255", false, false}, {"198.18.0.1", false, false},
      {"2a00:1450:4001:80b::200a", true, true}, {"::1", false, true},   {"::", false, false},
      {"::ffff:127.0.0.1", false, true}, {"::ffff:10.0.0.1", false, false}, {"::ffff:8.8.8.8", true, true},
      {"fd00::1", false, false},       {"fe80::1", false, false},       {"ff02::1", false, false},
      {"2001:db8::1", false, false},   {"64:ff9b::a00:1", false, false}, {"2002:a00:1::", false, false},
      {"2002:808:808::", true, true},  {"::127.0.0.1", false, false},
  };
  for (const auto& c : cases) {
    // Large enough and aligned for both families, and cleared for each case so that nothing is
    // left from the one before.
    sockaddr_storage storage{};
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    if (inet_pton(AF_INET, c.address, &v4->sin_addr) == 1) {
      v4->sin_family = AF_INET;
    } else {
      ASSERT_EQ(inet_pton(AF_INET6, c.address, &v6->sin6_addr), 1) << c.address;
      v6->sin6_family = AF_INET6;
    }
    const auto* a = reinterpret_cast<const sockaddr*>(&storage);
    EXPECT_EQ(IsReachablePeer(a, false), c.allowed) << c.address;
    EXPECT_EQ(IsReachablePeer(a, true), c.allowedWithLoopback) << c.address;
  }
}

TEST(RetryAfter, DeltaSecondsAndAllThreeDateFormsAreRead) {
  const int64_t now = 1792567680;  // Wed, 21 Oct 2026 07:28:00 GMT
  // Absent means the header could not be read, which is different from 0, try again at once.
  const std::optional<int64_t> absent;
  // Dates are counted from the fixed now: 07:29:30 less 07:28:00 gives 90. A number too large for
  // int64_t becomes its maximum. The 7305 days are 20 years of 365 days plus five leap days.
  struct Case {
    const char* value;
    std::optional<int64_t> seconds;
  } cases[] = {
      {"120", 120},
      {" 120\t", 120},
      {"0", 0},
      {"99999999999999999999999", std::numeric_limits<int64_t>::max()},
      {"Wed, 21 Oct 2026 07:29:30 GMT", 90},
      {"Wednesday, 21-Oct-26 07:29:30 GMT", 90},
      {"Wed Oct 21 07:29:30 2026", 90},
      {"Wed Oct  1 07:28:00 2026", 0},  // a one-digit day after a space, and passed
      {"Wed, 21 Oct 2026 07:28:00 GMT", 0},
      {"Sun, 06 Nov 1994 08:49:37 GMT", 0},  // past: at once
      {"Fri, 21 Oct 2046 07:28:00 GMT", int64_t{7305} * 86400},
      {"", absent},
      {"-5", absent},
      {"1.5", absent},
      {"soon", absent},
      {"Wed, 21 Oct 2026 07:29:30 UTC", absent},
      {"Wed, 21 Oct 2026 07:29:30 GMT trailing", absent},
      {"wed, 21 oct 2026 07:29:30 GMT", absent},  // the names are case-sensitive
      {"Wed, 32 Oct 2026 07:29:30 GMT", absent},
      {"Wed, 29 Feb 2026 07:29:30 GMT", absent},
      {"Wed, 21 Oct 2026 24:00:00 GMT", absent},
      {"Wed, 21 Oct 26 07:29:30 GMT", absent},
  };
  for (const auto& c : cases) EXPECT_EQ(RetryAfterSeconds(c.value, now), c.seconds) << "\"" << c.value << "\"";
}

TEST(RetryAfter, HttpDatesNameTheirMomentAndTwoDigitYearsLookBackFromNow) {
  const int64_t now = 1792567680;  // in 2026
  // The first three rows are one moment in the three forms and must give the same number. For the
  // two-digit 94, 2094 would be 68 years ahead, so 1994 is meant.
  struct Case {
    const char* date;
    int64_t unix;
  } cases[] = {
      {"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
      {"Sunday, 06-Nov-94 08:49:37 GMT", 784111777},
      {"Sun Nov  6 08:49:37 1994", 784111777},
      {"Thu, 29 Feb 2024 00:00:00 GMT", 1709164800},
      {"Wednesday, 01-Jan-76 00:00:00 GMT", 3345062400},  // 2076: 50 years ahead at most
      {"Saturday, 01-Jan-77 00:00:00 GMT", 220924800},    // 2077 would be further: 1977
  };
  for (const auto& c : cases) EXPECT_EQ(ParseHttpDate(c.date, now), std::optional<int64_t>(c.unix)) << c.date;
}

}  // namespace
}  // namespace pelluvia::servertest
