/*
 * Draws transfer codes from the kernel's random source, groups them for display and turns typed
 * text back into the canonical form. Grouping only adds hyphens, which normalising drops again, so
 * a code survives the round trip.
 */
#include "TransferCode.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>

namespace pelluvia::server {
namespace {

constexpr char kAlphabet[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";

uint64_t RandomBits() {
  uint64_t value = 0;
  auto* out = reinterpret_cast<uint8_t*>(&value);
  size_t got = 0;
  while (got < sizeof value) {
    // getrandom may return fewer bytes than asked or be interrupted by a signal; the loop asks for
    // the rest.
    const ssize_t n = getrandom(out + got, sizeof value - got, 0);
    if (n > 0) {
      got += static_cast<size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      // No fallback to a seeded generator: a guessable code is worse than no code.
      throw std::runtime_error("getrandom failed");
    }
  }
  return value;
}

bool InAlphabet(char c) {
  for (const char* p = kAlphabet; *p; ++p) {
    if (*p == c) return true;
  }
  return false;
}

}  // namespace

std::string NewTransferCode() {
  // 12 characters of 5 bits each use exactly 60 bits, so no character is biased.
  uint64_t bits = RandomBits() >> 4;  // 60 bits
  std::string code(kCodeLength, '0');
  for (size_t i = 0; i < kCodeLength; ++i) {
    code[kCodeLength - 1 - i] = kAlphabet[bits & 31];
    bits >>= 5;
  }
  return code;
}

std::string GroupTransferCode(std::string_view canonical) {
  std::string out;
  for (size_t i = 0; i < canonical.size(); ++i) {
    if (i > 0 && i % 4 == 0) out += '-';
    out += canonical[i];
  }
  return out;
}

std::optional<std::string> NormaliseTransferCode(std::string_view typed) {
  std::string code;
  for (char c : typed) {
    if (c == '-' || c == ' ' || c == '\t') continue;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == 'O') c = '0';
    if (c == 'I' || c == 'L') c = '1';
    // The length is tested before appending, so a 13th character is refused, not cut off.
    if (!InAlphabet(c) || code.size() == kCodeLength) return std::nullopt;
    code += c;
  }
  if (code.size() != kCodeLength) return std::nullopt;
  return code;
}

}  // namespace pelluvia::server
