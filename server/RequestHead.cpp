/*
 * Scans a request's head from the bytes received so far, applying the size limits and noting the
 * headers that decide how the body is handled. ScanRequestHead starts at the first byte on each
 * call and keeps nothing between calls, so a caller can repeat it with a longer buffer while the
 * head is incomplete. The request line is split first, then the headers are read line by line up
 * to the empty line.
 */
#include "RequestHead.h"

#include <cctype>

namespace pelluvia::server {
namespace {

using State = HeadScan::State;

// Only the first argument is folded to lower case; the second must be lower case already.
bool SameName(std::string_view a, std::string_view lowerB) {
  if (a.size() != lowerB.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != lowerB[i]) return false;
  }
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// "METHOD SP target SP HTTP/x.y", without its line end.
bool ParseRequestLine(std::string_view line, HeadScan& scan) {
  const size_t first = line.find(' ');
  if (first == std::string_view::npos || first == 0) return false;
  const size_t second = line.find(' ', first + 1);
  if (second == std::string_view::npos || second == first + 1) return false;
  const std::string_view version = line.substr(second + 1);
  if (version.substr(0, 5) != "HTTP/") return false;
  scan.method = line.substr(0, first);
  scan.target = line.substr(first + 1, second - first - 1);
  // Without a question mark find gives npos and the whole target is the path; "/health?x=1" gives
  // "/health".
  scan.path = scan.target.substr(0, scan.target.find('?'));
  return true;
}

bool ParseLength(std::string_view text, uint64_t& out) {
  text = Trim(text);
  // Eighteen digits stay below 10^18, which fits 64 bits, so the sum below cannot overflow. Signs
  // and inner spaces fail the digit test.
  if (text.empty() || text.size() > 18) return false;  // 10^18 bytes is more than anyone sends
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  out = value;
  return true;
}

}  // namespace

HeadScan ScanRequestHead(std::string_view bytes, const HeadLimits& limits) {
  HeadScan scan;
  const size_t lineEnd = bytes.find('\n');
  if (lineEnd == std::string_view::npos) {
    // The limit applies before the line end arrives, so an endless first line is refused instead
    // of awaited.
    scan.state = bytes.size() > limits.maxRequestLine ? State::kUriTooLong : State::kIncomplete;
    return scan;
  }
  if (lineEnd > limits.maxRequestLine) {
    scan.state = State::kUriTooLong;
    return scan;
  }
  std::string_view requestLine = bytes.substr(0, lineEnd);
  if (!requestLine.empty() && requestLine.back() == '\r') requestLine.remove_suffix(1);
  // A bad request line is reported only at the empty line; an exceeded limit or bad header found
  // before that decides the state instead.
  const bool lineOk = ParseRequestLine(requestLine, scan);

  size_t pos = lineEnd + 1;
  for (;;) {
    const size_t end = bytes.find('\n', pos);
    if (end == std::string_view::npos) {
      // A line still arriving: too large already, or wait for more.
      if (bytes.size() - pos > limits.maxHeaderLine || bytes.size() >= limits.maxHeadBytes) {
        scan.state = State::kHeadTooLarge;
      }
      return scan;
    }
    if (end + 1 > limits.maxHeadBytes) {
      scan.state = State::kHeadTooLarge;
      return scan;
    }
    std::string_view line = bytes.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) {
      // Includes the empty line, so the body starts at this offset.
      scan.headBytes = end + 1;
      scan.state = lineOk ? State::kComplete : State::kMalformed;
      return scan;
    }
    // The count includes the current line, so exactly maxHeaders lines pass.
    if (line.size() > limits.maxHeaderLine || ++scan.headerCount > limits.maxHeaders) {
      scan.state = State::kHeadTooLarge;
      return scan;
    }
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) {
      scan.state = State::kMalformed;
      return scan;
    }
    const std::string_view name = line.substr(0, colon);
    const std::string_view value = line.substr(colon + 1);
    if (SameName(name, "content-length")) {
      uint64_t length = 0;
      if (!ParseLength(value, length)) {
        scan.state = State::kMalformed;
        return scan;
      }
      // Repeated equal lengths are accepted; 5 followed by 6 sets the flag, and the scan goes on
      // with the last value.
      if (scan.hasContentLength && length != scan.contentLength) scan.lengthConflict = true;
      scan.hasContentLength = true;
      scan.contentLength = length;
    } else if (SameName(name, "transfer-encoding")) {
      scan.chunked = true;
    } else if (SameName(name, "expect")) {
      const std::string_view v = Trim(value);
      scan.expectContinue = v.size() == 12 && SameName(v, "100-continue");
      // The two offsets span the whole line with its line end.
      scan.expectBegin = pos;
      scan.expectEnd = end + 1;
    }
    pos = end + 1;
  }
}

}  // namespace pelluvia::server
