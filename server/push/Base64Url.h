// The URL-safe base64 alphabet without padding (RFC 4648 section 5), as push subscriptions, VAPID
// keys and tokens carry their bytes.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace pelluvia::server {

std::string Base64UrlEncode(std::string_view bytes);
// Nullopt for a character outside the alphabet or a length no encoding has; '=' padding at the
// end is accepted.
std::optional<std::string> Base64UrlDecode(std::string_view text);

}  // namespace pelluvia::server
