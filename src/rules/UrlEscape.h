// URL escaping for values put into a query string, byte for byte as the engine's web requests
// do it: UTF-8 in, space as "+", reserved and non-printable bytes as "%" and two lowercase hex digits.
#pragma once
#include <string>
#include <string_view>

namespace pelluvia {

std::string UrlEscape(std::string_view utf8);

}  // namespace pelluvia
