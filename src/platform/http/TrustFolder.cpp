/*
 * Decides whether a folder holds certificates under hashed names, reading its entries until the
 * first name that fits.
 */
#include "platform/http/TrustFolder.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace pelluvia::http {

bool IsHashedAuthorityName(const std::string& n) {
  auto hex = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f'); };
  auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  // The size test comes first so that n[8] and both ranges exist. "0a1b2c3d.0" passes;
  // "0A1B2C3D.0" and "0a1b2c3d." do not.
  return n.size() > 9 && n[8] == '.' && std::all_of(n.begin(), n.begin() + 8, hex) &&
         std::all_of(n.begin() + 9, n.end(), digit);
}

bool HasHashedCertificates(const char* folder) {
  if (!folder || !*folder) return false;
  std::error_code ec;
  // With the error code overloads, a missing or unreadable folder ends the loop and gives false
  // instead of throwing.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (IsHashedAuthorityName(it->path().filename().string())) return true;
  return false;
}

}  // namespace pelluvia::http
