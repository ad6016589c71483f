#include "rules/UserId.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>

namespace pelluvia {
namespace {

void FillRandom(uint8_t* out, size_t size) {
  // The kernel's source on Linux, the browser's crypto.getRandomValues in WebAssembly; at most
  // 256 bytes a call.
  size_t got = 0;
  while (got < size) {
    const size_t n = std::min<size_t>(size - got, 256);
    if (getentropy(out + got, n) != 0) break;
    got += n;
  }
  if (got == size) return;
  // Kernels without getrandom: the library's device reads the same kernel source.
  std::random_device device;
  for (; got < size; ++got) out[got] = static_cast<uint8_t>(device());
}

}  // namespace

std::string NewUuidV4Hex() {
  std::array<uint8_t, 16> bytes{};
  FillRandom(bytes.data(), bytes.size());
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(32);
  for (uint8_t b : bytes) {
    out += kHex[b >> 4];
    out += kHex[b & 0x0F];
  }
  return out;
}

std::string NewUserId() { return NewUuidV4Hex().substr(0, 5); }

}  // namespace pelluvia
