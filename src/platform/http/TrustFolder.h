// The system's folder of trusted authorities, as OpenSSL reads it: one file per authority, named
// by the hash of its subject ("<8 hex digits>.<n>"), so only those a connection needs are loaded.
#pragma once
#include <string>

namespace pelluvia::http {

bool IsHashedAuthorityName(const std::string& fileName);
// False for a null or empty path and for a folder with no hashed names (a bundle-only system).
bool HasHashedCertificates(const char* folder);

}  // namespace pelluvia::http
