/*
 * Parses an HTTP/1.x reply incrementally, however its bytes are split. Feed gathers them in
 * pending_ and steps a state machine that removes what each state has understood and returns when
 * more input is needed. ParseHead chooses the state that follows the head, from the status and the
 * framing headers, and Append adds body bytes under the size cap. Closed must be called when the
 * connection ends, as that is the only way a body without a length completes. A failure is final.
 */
#include "platform/http/ReplyParser.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace pelluvia::http {
namespace {

constexpr size_t kMaxHeaders = 64;
constexpr size_t kMaxHeaderValue = 1024;
constexpr size_t kMaxHead = 64 * 1024;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// `token` must be lower case, as the list is lowered first: "gzip, Chunked" holds "chunked".
bool HasToken(std::string_view list, std::string_view token) {
  std::string lower = Lower(list);
  size_t at = 0;
  while (at <= lower.size()) {
    size_t comma = std::min(lower.find(',', at), lower.size());
    if (Trim(std::string_view(lower).substr(at, comma - at)) == token) return true;
    at = comma + 1;
  }
  return false;
}

}  // namespace

bool ReplyParser::Fail(std::string why) {
  state_ = State::kFailed;
  error_ = std::move(why);
  return false;
}

bool ReplyParser::Append(std::string_view data) {
  // Subtracting cannot overflow as a sum could. With a cap of 10 and 8 bytes held, 2 more fit and
  // 3 fail.
  if (data.size() > maxBytes_ - std::min(body_.size(), maxBytes_)) {
    overCap_ = true;
    return Fail("reply larger than " + std::to_string(maxBytes_) + " bytes");
  }
  body_.append(data);
  return true;
}

// Leaves the line in pending_ and returns a view into it, so callers must finish with the view
// before they erase up to the newline.
ReplyParser::Line ReplyParser::TakeLine(std::string_view& line, size_t limit) {
  size_t nl = pending_.find('\n');
  // The same limit whether the line came whole or in pieces.
  if (nl == std::string::npos) return pending_.size() > limit ? Line::kTooLong : Line::kMore;
  if (nl > limit) return Line::kTooLong;
  line = std::string_view(pending_).substr(0, nl);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return Line::kTaken;
}

bool ReplyParser::ParseHead(std::string_view head) {
  // "HTTP/1.1 404 Not Found", then "Name: value" lines.
  size_t nl = head.find('\n');
  std::string_view statusLine = Trim(head.substr(0, nl));
  // In "HTTP/1.1 404" the minor version is at index 7, the blank at 8 and the status at 9 to 11,
  // which makes 12 characters the shortest line accepted.
  if (!statusLine.starts_with("HTTP/1.") || statusLine.size() < 12 || statusLine[8] != ' ')
    return Fail("the server's reply is not HTTP/1.x");
  const bool http10 = statusLine[7] == '0';
  long status = 0;
  auto [end, ec] = std::from_chars(statusLine.data() + 9, statusLine.data() + 12, status);
  if (ec != std::errc() || end != statusLine.data() + 12 || status < 100 || status > 999)
    return Fail("the server's reply has no status");
  status_ = status;
  phrase_ = statusLine.size() > 13 ? std::string(Trim(statusLine.substr(13))) : std::string();
  // An interim reply may have filled these before the real head came.
  headers_.clear();
  location_.clear();
  // HTTP/1.0 closes unless a Connection header says keep-alive; 1.1 is the other way round.
  keepAlive_ = !http10;
  bool chunked = false;
  bool hasLength = false;
  size_t length = 0;
  std::string_view rest = nl == std::string_view::npos ? std::string_view() : head.substr(nl + 1);
  while (!rest.empty()) {
    size_t next = rest.find('\n');
    std::string_view line = rest.substr(0, next);
    rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
    size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) continue;
    std::string name = Lower(Trim(line.substr(0, colon)));
    std::string_view value = Trim(line.substr(colon + 1));
    if (name == "transfer-encoding") {
      chunked = HasToken(value, "chunked");
    } else if (name == "content-length") {
      auto [p, e] = std::from_chars(value.data(), value.data() + value.size(), length);
      // The number must fill the whole value, so "12, 12" is refused rather than read as 12.
      if (e != std::errc() || p != value.data() + value.size()) return Fail("the server's reply has a bad length");
      hasLength = true;
    } else if (name == "connection") {
      if (HasToken(value, "close")) keepAlive_ = false;
      if (HasToken(value, "keep-alive")) keepAlive_ = true;
    } else if (name == "location") {
      location_ = std::string(value);
    }
    // The limits apply to the stored copies only: framing headers and Location were already read
    // in full above, even past the 64th line.
    if (headers_.size() < kMaxHeaders) headers_.emplace_back(std::move(name), std::string(value.substr(0, kMaxHeaderValue)));
  }
  if (status_ < 200) {  // 100 Continue and its kind: the real reply follows
    // Status 0 makes headDone() false again, and Feed goes on with whatever follows in pending_.
    status_ = 0;
    state_ = State::kHead;
    return true;
  }
  // The order matters: these replies have no body whatever their headers say, and chunked framing
  // overrides a Content-Length.
  if (bodyless_ || status_ == 204 || status_ == 304) {
    state_ = State::kDone;
  } else if (chunked) {
    state_ = State::kChunkSize;
  } else if (hasLength) {
    // Refused from the announced length, before any of the body is stored.
    if (length > maxBytes_) {
      overCap_ = true;
      return Fail("reply larger than " + std::to_string(maxBytes_) + " bytes");
    }
    remaining_ = length;
    state_ = length == 0 ? State::kDone : State::kBody;
  } else {
    untilClose_ = true;
    state_ = State::kBody;
  }
  return true;
}

bool ReplyParser::Feed(std::string_view data) {
  if (state_ == State::kFailed) return false;
  if (state_ == State::kDone) return true;  // anything after the reply is not ours
  pending_.append(data);
  for (;;) {
    switch (state_) {
      case State::kHead: {
        // The head ends at the first blank line, "\r\n\r\n" or a bare "\n\n".
        size_t end = pending_.find("\r\n\r\n");
        size_t skip = 4;
        if (size_t bare = pending_.find("\n\n"); bare < end) {
          end = bare;
          skip = 2;
        }
        if (end == std::string::npos ? pending_.size() > kMaxHead : end > kMaxHead)
          return Fail("the server's reply headers are too long");
        if (end == std::string::npos) return true;
        // A copy, because the erase below would invalidate a view.
        std::string head = pending_.substr(0, end);
        pending_.erase(0, end + skip);
        if (!ParseHead(head)) return false;
        break;
      }
      case State::kBody: {
        if (untilClose_) {
          bool ok = Append(pending_);
          pending_.clear();
          return ok;
        }
        // Only this reply's share is taken; remaining_ carries the rest to the next call.
        size_t n = std::min(remaining_, pending_.size());
        if (!Append(std::string_view(pending_).substr(0, n))) return false;
        pending_.erase(0, n);
        remaining_ -= n;
        if (remaining_ > 0) return true;
        state_ = State::kDone;
        break;
      }
      case State::kChunkSize: {
        std::string_view line;
        if (Line got = TakeLine(line, 1024); got != Line::kTaken)
          return got == Line::kMore || Fail("the server's reply has a bad chunk");
        // A chunk extension is cut off: "1a;x=1" gives "1a", which is 26 bytes.
        std::string_view hex = Trim(line.substr(0, line.find(';')));
        auto [p, e] = std::from_chars(hex.data(), hex.data() + hex.size(), remaining_, 16);
        if (hex.empty() || e != std::errc() || p != hex.data() + hex.size()) return Fail("the server's reply has a bad chunk");
        pending_.erase(0, pending_.find('\n') + 1);
        state_ = remaining_ == 0 ? State::kTrailer : State::kChunkData;
        break;
      }
      case State::kChunkData: {
        size_t n = std::min(remaining_, pending_.size());
        if (!Append(std::string_view(pending_).substr(0, n))) return false;
        pending_.erase(0, n);
        remaining_ -= n;
        if (remaining_ > 0) return true;
        state_ = State::kChunkEnd;
        break;
      }
      // Both states read one line. After a chunk's data it must be empty; after the zero-size
      // chunk, trailer lines are dropped until an empty one ends the reply.
      case State::kChunkEnd:
      case State::kTrailer: {
        std::string_view line;
        if (Line got = TakeLine(line, kMaxHead); got != Line::kTaken)
          return got == Line::kMore || Fail("the server's reply has a bad chunk");
        const bool empty = line.empty();
        pending_.erase(0, pending_.find('\n') + 1);
        if (state_ == State::kChunkEnd) {
          if (!empty) return Fail("the server's reply has a bad chunk");
          state_ = State::kChunkSize;
        } else if (empty) {
          state_ = State::kDone;
        }
        break;
      }
      case State::kDone:
        pending_.clear();
        return true;
      case State::kFailed:
        return false;
    }
  }
}

void ReplyParser::Closed() {
  // Only here is the close a proper end; with a length or chunks it means bytes are missing.
  if (state_ == State::kBody && untilClose_) {
    state_ = State::kDone;
  } else if (state_ != State::kDone && state_ != State::kFailed) {
    Fail(status_ == 0 && body_.empty() && pending_.empty() ? "the server closed the connection without a reply"
                                                            : "the server closed the connection before the reply was complete");
  }
}

}  // namespace pelluvia::http
