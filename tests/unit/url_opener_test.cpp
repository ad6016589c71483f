// Every address the game opens passes one check: only http(s) addresses with a host reach the
// back end's opener; the rest are dropped.
#include <gtest/gtest.h>

#include "platform/headless/HeadlessServices.h"
#include "platform/headless/JsonEventSink.h"

namespace pelluvia {
namespace {

struct Opened : IEventSink {
  std::vector<std::string> urls;
  void Emit(const std::string& event, nlohmann::json fields) override {
    if (event == "open_url") urls.push_back(fields["url"]);
  }
};

TEST(UrlOpener, OnlyWebAddressesWithAHostReachTheOpener) {
  struct Case {
    const char* url;
    bool opened;
  } cases[] = {
      {"https://example.org/notice?id=3", true},
      {"http://127.0.0.1:8765/redirect_otherapps?appid=1", true},
      {"HTTPS://example.org/", true},
      {"javascript:alert(1)", false},
      {"JavaScript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"data:text/html,<script>alert(1)</script>", false},
      {"/usr/bin/xterm", false},
      {"example.org", false},
      {"", false},
      {"https://", false},
      {"http:///etc/passwd", false},
      {"https://example.org/a b", false},
      {"https://example.org/\n--help", false},
      {"https://example.org\\@evil.test", false},
      {"ftp://example.org/", false},
      {"  https://example.org/", false},
      {"https:example.org", false},
      {"https://#top", false},
      {"https://example.org/\tx", false},
      {"https://example.org/\x7f", false},
      {"https://example.org/#top", true},
      {"https://\xe4\xbe\x8b\xe3\x81\x88.jp/", true},  // a host in Japanese script
      {"https://pelluvia.example/privacy?a=1&b=$(id);`id`|x", true},  // one argument, never a shell's
  };
  for (const Case& c : cases) {
    Opened sink;
    HeadlessSystem system(&sink, SystemLanguage::English, false);
    system.OpenURL(c.url);
    EXPECT_EQ(sink.urls.size(), c.opened ? 1u : 0u) << c.url;
  }
}

}  // namespace
}  // namespace pelluvia
