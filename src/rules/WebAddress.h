// The one test of an address that may be opened or linked to: the game's opener and the server's
// published links (notices, house ads) both use it.
#pragma once
#include <string_view>

namespace pelluvia {

// An absolute http or https address with a host and no spaces or control characters.
bool IsWebAddress(std::string_view url);

}  // namespace pelluvia
