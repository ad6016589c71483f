// Random identifiers from the operating system's cryptographic source.
#pragma once
#include <string>

namespace pelluvia {

// A fresh UUID version 4 as 32 lowercase hex digits, no separators.
std::string NewUuidV4Hex();
// A fresh user id: the first 5 hex digits of a fresh UUID version 4.
std::string NewUserId();

}  // namespace pelluvia
