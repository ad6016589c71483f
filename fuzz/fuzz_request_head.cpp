// Any bytes as the start of a request on the server's socket: the head scanner decides without a
// crash, its views lie inside the bytes, a complete head is not complete one byte sooner, and
// the target's query is read as the HTTP library reads it.
#include <httplib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "RequestHead.h"

using namespace pelluvia::server;

namespace {
bool Inside(std::string_view part, std::string_view whole) {
  return part.empty() || (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  HeadLimits limits;
  limits.maxRequestLine = 512;  // small limits, so the fuzzer reaches them
  limits.maxHeaderLine = 512;
  limits.maxHeadBytes = 2048;
  limits.maxHeaders = 16;
  const HeadScan scan = ScanRequestHead(bytes, limits);
  if (!Inside(scan.method, bytes) || !Inside(scan.target, bytes) || !Inside(scan.path, bytes)) std::abort();
  if (scan.state != HeadScan::State::kComplete) return 0;
  if (scan.headBytes == 0 || scan.headBytes > size || scan.headerCount > limits.maxHeaders) std::abort();
  if (scan.expectContinue && (scan.expectBegin > scan.expectEnd || scan.expectEnd > scan.headBytes)) std::abort();
  if (ScanRequestHead(bytes.substr(0, scan.headBytes - 1), limits).state == HeadScan::State::kComplete) std::abort();

  const std::string target(scan.target);
  const size_t q = target.find('?');
  if (q != std::string::npos) {
    httplib::Params params;
    httplib::detail::parse_query_text(target.substr(q + 1), params);
    for (const auto& [key, value] : params) httplib::detail::decode_url(value, true);
  }
  return 0;
}
