// The reply check: whether a server reply is taken as JSON at all. Only the outcome of the request
// and the first and last non-blank characters of the body are looked at.
#pragma once
#include <string_view>

namespace pelluvia {

// `error` is the request's error text (empty when it finished with a status below 400).
bool IsJson(std::string_view error, std::string_view body);

}  // namespace pelluvia
