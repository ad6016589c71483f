// Any bytes as a web server's reply to the game's client, and as an address or a Location header:
// the reply reads the same whether it arrives whole or in two pieces, its body never exceeds the
// cap, its headers are at most 64 with lower-case names; an address that splits prints as one
// that splits the same, and a resolved Location is http(s) whenever it splits.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/http/ReplyParser.h"
#include "platform/http/Url.h"

using namespace pelluvia::http;

namespace {

struct Outcome {
  bool done, failed, overCap;
  long status;
  std::string body, error;
  size_t headers;
  bool operator==(const Outcome&) const = default;
};

Outcome Read(std::string_view bytes, size_t cut, size_t cap, bool close) {
  ReplyParser reply(cap, false);
  reply.Feed(bytes.substr(0, cut));
  reply.Feed(bytes.substr(cut));
  if (close) reply.Closed();
  if (reply.body().size() > cap || reply.headers().size() > 64) std::abort();
  for (const auto& [name, value] : reply.headers())
    for (char c : name)
      if (std::isupper(static_cast<unsigned char>(c))) std::abort();
  if (reply.done() && reply.status() != 0 && (reply.status() < 200 || reply.status() > 999)) std::abort();
  // A failed reply's body is never handed on, so only a good one must match to the byte.
  return {reply.done(), reply.failed(), reply.overCap(), reply.status(), reply.failed() ? "" : reply.body(),
          reply.error(), reply.headers().size()};
}

void CheckUrl(std::string_view text) {
  std::optional<Url> url = SplitUrl(text);
  if (!url) return;
  if (url->target.empty() || url->target[0] != '/' || url->host.empty() || url->port < 1 || url->port > 65535) std::abort();
  std::optional<Url> again = SplitUrl(url->ToString());
  if (!again || again->ToString() != url->ToString() || again->target != url->target) std::abort();
  for (std::string_view location : {text.substr(text.size() / 2), std::string_view("../x"), std::string_view("?q")}) {
    std::string scheme;
    std::optional<Url> next = SplitUrl(ResolveLocation(*url, location), &scheme);
    if (next && next->scheme != "http" && next->scheme != "https") std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t cap = data[0] * 4;  // small caps, so the fuzzer reaches them
  const bool close = data[1] & 1;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);
  const size_t cut = bytes.empty() ? 0 : data[1] % (bytes.size() + 1);
  if (!(Read(bytes, bytes.size(), cap, close) == Read(bytes, cut, cap, close))) std::abort();
  CheckUrl(bytes);
  return 0;
}
