// What each push costs the server's sender before it goes out: the payload encrypted to its
// subscription (a fresh key pair, ECDH, the key derivation, AES-GCM) and a VAPID token signed
// (once an hour per push service, since tokens are reused).
#include <benchmark/benchmark.h>

#include <ctime>

#include "push/PushCrypto.h"
#include "push/PushMessage.h"
#include "push/VapidKey.h"

namespace pelluvia::server {
namespace {

void BM_EncryptPushMessage(benchmark::State& state) {
  EcKey browser = NewP256Key();
  const std::string point = PublicPoint(browser.get());
  const std::string auth = RandomBytes(16);
  const std::string payload = R"({"title":"Pelluvia","text":"くらげが餌を欲しがっています。","kind":"hunger"})";
  for (auto _ : state) benchmark::DoNotOptimize(EncryptPushMessage(payload, point, auth));
}
BENCHMARK(BM_EncryptPushMessage);

void BM_VapidAuthorization(benchmark::State& state) {
  const VapidKey key(NewP256Key());
  const int64_t exp = static_cast<int64_t>(std::time(nullptr)) + 43'200;
  for (auto _ : state)
    benchmark::DoNotOptimize(key.Authorization("https://push.example.net", exp, "mailto:ops@example.org"));
}
BENCHMARK(BM_VapidAuthorization);

}  // namespace
}  // namespace pelluvia::server
