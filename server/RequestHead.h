// Reads just enough of a request head, as its bytes arrive, to decide whether it is complete, too
// large, or acceptable, before a worker thread is given it. Pure, so it can be fuzzed on its own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pelluvia::server {

struct HeadLimits {
  size_t maxRequestLine = 8192;  // longer: 414
  size_t maxHeaderLine = 8192;   // one header line longer: 431
  size_t maxHeadBytes = 24 * 1024;  // request line and headers together; more: 431
  size_t maxHeaders = 64;           // more: 431
};

struct HeadScan {
  enum class State {
    kIncomplete,     // more bytes are needed
    kComplete,       // the head ends at headBytes
    kUriTooLong,     // 414
    kHeadTooLarge,   // 431
    kMalformed,      // 400
  };
  State state = State::kIncomplete;
  size_t headBytes = 0;  // through the blank line
  std::string_view method;
  std::string_view target;
  std::string_view path;  // the target before its query
  bool hasContentLength = false;
  uint64_t contentLength = 0;
  bool lengthConflict = false;  // two Content-Length values that differ
  bool chunked = false;         // any Transfer-Encoding
  bool expectContinue = false;  // "Expect: 100-continue"
  // Where the Expect line lies in the head, so it can be cut once 100 Continue was sent.
  size_t expectBegin = 0;
  size_t expectEnd = 0;
  size_t headerCount = 0;
};

// `bytes` starts at the first byte of a request. Views in the result point into `bytes`.
HeadScan ScanRequestHead(std::string_view bytes, const HeadLimits& limits);

}  // namespace pelluvia::server
