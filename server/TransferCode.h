// Transfer codes made for people: 12 characters of Crockford base32 (no I, L, O, U), 60 bits from
// the operating system's cryptographic source, shown as XXXX-XXXX-XXXX.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace pelluvia::server {

inline constexpr size_t kCodeLength = 12;

// A fresh code in its canonical form (12 characters, no hyphens).
std::string NewTransferCode();
// XXXX-XXXX-XXXX
std::string GroupTransferCode(std::string_view canonical);
// What a person typed, in canonical form: case folded, hyphens and blanks dropped, O read as 0,
// I and L as 1. Empty when the rest is not 12 characters of the alphabet.
std::optional<std::string> NormaliseTransferCode(std::string_view typed);

}  // namespace pelluvia::server
