// An HTTP/1.1 reply read as its bytes arrive: the status line, the headers, and a body framed by
// Content-Length, chunks or the end of the connection, capped while it arrives.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pelluvia::http {

class ReplyParser {
 public:
  ReplyParser(size_t maxBytes, bool bodyless) : maxBytes_(maxBytes), bodyless_(bodyless) {}

  // Takes the next bytes; false once the reply is malformed or over the cap (see error()).
  bool Feed(std::string_view data);
  // The peer closed the connection: ends a body that runs to the close, fails any other unfinished reply.
  void Closed();

  bool done() const { return state_ == State::kDone; }
  bool failed() const { return state_ == State::kFailed; }
  bool headDone() const { return state_ != State::kHead && status_ != 0; }
  const std::string& error() const { return error_; }
  bool overCap() const { return overCap_; }
  // The connection can carry another request once this reply is done.
  bool reusable() const { return done() && keepAlive_ && !untilClose_; }

  long status() const { return status_; }
  const std::string& phrase() const { return phrase_; }
  const std::string& location() const { return location_; }
  std::vector<std::pair<std::string, std::string>>& headers() { return headers_; }
  std::string& body() { return body_; }

 private:
  enum class State { kHead, kBody, kChunkSize, kChunkData, kChunkEnd, kTrailer, kDone, kFailed };
  bool Fail(std::string why);
  bool ParseHead(std::string_view head);
  bool Append(std::string_view data);
  enum class Line { kTaken, kMore, kTooLong };
  Line TakeLine(std::string_view& line, size_t limit);

  size_t maxBytes_;
  bool bodyless_;
  State state_ = State::kHead;
  std::string pending_;  // bytes not yet consumed
  long status_ = 0;
  std::string phrase_, location_, error_;
  std::vector<std::pair<std::string, std::string>> headers_;
  std::string body_;
  bool keepAlive_ = true, untilClose_ = false, overCap_ = false;
  size_t remaining_ = 0;  // of the body or the current chunk
};

}  // namespace pelluvia::http
