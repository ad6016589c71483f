// The browser build served under /play/ by the real server: the types a browser needs, the copy it
// can take (br, gzip, none), a revalidation that costs a 304, the page's protections, and CORS
// only for the origins the operator names.
#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>

#include "RawHttp.h"
#include "ServerTestSupport.h"
#include "support/ScratchDir.h"

namespace pelluvia::servertest {
namespace {

// Parent folders are made first, so a nested path such as fonts/fallback/noto/Face.ttf needs no
// setup of its own. The stream is a temporary, closed when the statement ends, so the bytes are
// flushed before the next step runs.
void Write(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

class WebFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Write(web_ / "index.html", "<!doctype html><title>page</title>");
    Write(web_ / "index.html.br", "BROTLI-PAGE");
    Write(web_ / "index.html.gz", "GZIP-PAGE");
    // The length is given because the literal begins with a NUL: built from the pointer alone, the
    // string would be empty.
    Write(web_ / "pelluvia.wasm", std::string("\0asm\1\0\0\0", 8));
    Write(web_ / "pelluvia.wasm.gz", "GZIP-WASM");
    // No compressed copy lies beside this one, which gives the copy test a file that goes out
    // plain even to a browser that takes br and gzip.
    Write(web_ / "pelluvia.data", "DATA");
    Write(web_ / "sw.js", "self.addEventListener('push', () => {});");
    Write(web_ / "manifest.webmanifest", "{}");
    Write(web_ / "fonts/fallback/noto/Face.ttf", "FONT");
    // The link's name is inside the served folder but its target is not;
    // OnlyTheFolderFilesAreServed expects a 404 for it.
    std::filesystem::create_symlink("/etc/hostname", web_ / "outside.txt");
    store_ = std::make_unique<TestStore>(Backend::kSqlite);
    server_ = store_->Start({"--web", web_.path(), "--web-origin", "https://cdn.example.org"});
    // The port is known only once the server has started, so the client comes last.
    client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->port());
  }

  // The result is false when no response arrived, so callers assert it before reading through it.
  // Redirects are not followed by default, which lets a test see the 301 itself.
  httplib::Result Get(const std::string& path, httplib::Headers headers = {}) {
    return client_->Get(path, headers);
  }

  // Straight off the socket: an HTTP client would decode what it is sent (the fixtures' copies
  // are not real gzip or brotli).
  struct Raw {
    std::string status, head, body;
    // The leading line break in the key ties the match to the start of a header line, so a name is
    // not found inside another header's value. The match is case-sensitive, and an absent header
    // gives an empty string.
    std::string Header(const std::string& name) const {
      const std::string key = "\r\n" + name + ": ";
      const size_t at = head.find(key);
      if (at == std::string::npos) return "";
      const size_t from = at + key.size();
      return head.substr(from, head.find("\r\n", from) - from);
    }
  };
  // `headers` is pasted in as it stands, so each header in it must end with its own \r\n.
  Raw RawGet(const std::string& path, const std::string& headers) {
    const std::string bytes =
        RawExchange(server_->port(), "GET " + path + " HTTP/1.1\r\nHost: x\r\n" + headers + "Connection: close\r\n\r\n")
            .bytes;
    const size_t end = bytes.find("\r\n\r\n");
    Raw r;
    r.status = bytes.substr(0, bytes.find("\r\n"));
    // The two extra characters keep the line break that ends the last header, so searches for a
    // whole "\r\n...\r\n" line work on that one too.
    r.head = bytes.substr(0, end + 2);
    r.body = end == std::string::npos ? "" : bytes.substr(end + 4);
    return r;
  }

  // Members are destroyed in reverse order: the client goes first, then the server, the store, and
  // last the folder being served.
  pelluvia::testing::ScratchDir web_;
  std::unique_ptr<TestStore> store_;
  std::unique_ptr<ServerProcess> server_;
  std::unique_ptr<httplib::Client> client_;
};

TEST_F(WebFilesTest, EachFileHasTheTypeABrowserNeeds) {
  struct Case {
    const char* path;
    const char* type;
  } cases[] = {
      {"/play/", "text/html; charset=utf-8"},
      {"/play/index.html", "text/html; charset=utf-8"},
      {"/play/pelluvia.wasm", "application/wasm"},  // else no streaming compilation
      {"/play/pelluvia.data", "application/octet-stream"},
      {"/play/sw.js", "text/javascript; charset=utf-8"},
      {"/play/manifest.webmanifest", "application/manifest+json"},
      {"/play/fonts/fallback/noto/Face.ttf", "font/ttf"},
  };
  for (const Case& c : cases) {
    // Asking for identity keeps the client from being sent a fixture copy it would fail to decode.
    auto r = Get(c.path, {{"Accept-Encoding", "identity"}});
    ASSERT_TRUE(r) << c.path;
    EXPECT_EQ(r->status, 200) << c.path;
    EXPECT_EQ(r->get_header_value("Content-Type"), c.type) << c.path;
    EXPECT_EQ(r->get_header_value("X-Content-Type-Options"), "nosniff") << c.path;
    EXPECT_EQ(r->get_header_value("Cache-Control"), "no-cache") << c.path;
  }
}

TEST_F(WebFilesTest, TheSmallestCopyTheBrowserTakesIsSent) {
  struct Case {
    const char* path;
    const char* accept;
    const char* body;
    // Empty means that no Content-Encoding header is expected, since Header() returns "" for a
    // missing one.
    const char* coding;
  } cases[] = {
      {"/play/index.html", "gzip, deflate, br", "BROTLI-PAGE", "br"},
      {"/play/index.html", "gzip", "GZIP-PAGE", "gzip"},
      {"/play/index.html", "br;q=0, gzip", "GZIP-PAGE", "gzip"},
      {"/play/index.html", "identity", "<!doctype html><title>page</title>", ""},
      {"/play/pelluvia.wasm", "br, gzip", "GZIP-WASM", "gzip"},  // no .br beside it
      {"/play/pelluvia.data", "br, gzip", "DATA", ""},
  };
  for (const Case& c : cases) {
    Raw r = RawGet(c.path, std::string("Accept-Encoding: ") + c.accept + "\r\n");
    EXPECT_EQ(r.status, "HTTP/1.1 200 OK") << c.path << " " << c.accept;
    EXPECT_EQ(r.body, c.body) << c.path << " " << c.accept;
    EXPECT_EQ(r.Header("Content-Encoding"), c.coding) << c.path << " " << c.accept;
    // Expected even where only a plain copy exists. It tells shared caches to key on
    // Accept-Encoding, so a gzip body is not replayed to a client that cannot read it.
    EXPECT_NE(r.head.find("\r\nVary: Accept-Encoding\r\n"), std::string::npos) << r.head;
  }
}

TEST_F(WebFilesTest, AReturnVisitCostsA304PerCopy) {
  Raw first = RawGet("/play/pelluvia.wasm", "Accept-Encoding: gzip\r\n");
  const std::string tag = first.Header("ETag");
  ASSERT_FALSE(tag.empty()) << first.head;
  // The same Accept-Encoding is sent again so that the tag is compared with the copy it came from.
  Raw again = RawGet("/play/pelluvia.wasm", "Accept-Encoding: gzip\r\nIf-None-Match: " + tag + "\r\n");
  EXPECT_EQ(again.status, "HTTP/1.1 304 Not Modified");
  EXPECT_TRUE(again.body.empty());
  // The plain copy is another representation: the gzip copy's tag does not stand for it.
  Raw plain = RawGet("/play/pelluvia.wasm", "If-None-Match: " + tag + "\r\n");
  EXPECT_EQ(plain.status, "HTTP/1.1 200 OK");
  EXPECT_NE(plain.Header("ETag"), tag);
}

TEST_F(WebFilesTest, ThePageCarriesItsProtections) {
  auto page = Get("/play/");
  ASSERT_TRUE(page);
  const std::string policy = page->get_header_value("Content-Security-Policy");
  // 'wasm-unsafe-eval' lets the page compile WebAssembly without also allowing eval of script
  // text. The search is for a substring, so the order of these two sources matters but further
  // directives may surround them.
  EXPECT_NE(policy.find("script-src 'self' 'wasm-unsafe-eval'"), std::string::npos) << policy;
  EXPECT_NE(policy.find("frame-ancestors 'none'"), std::string::npos) << policy;
  EXPECT_EQ(page->get_header_value("Cross-Origin-Opener-Policy"), "same-origin");
  EXPECT_EQ(page->get_header_value("Cross-Origin-Resource-Policy"), "same-origin");
  auto worker = Get("/play/sw.js");
  ASSERT_TRUE(worker);
  EXPECT_EQ(worker->get_header_value("Service-Worker-Allowed"), "/play/");
  // Without the final slash a browser would resolve a relative "sw.js" to /sw.js instead of
  // /play/sw.js, hence the redirect.
  auto bare = Get("/play");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->status, 301);
  EXPECT_EQ(bare->get_header_value("Location"), "/play/");
}

TEST_F(WebFilesTest, OnlyTheFolderFilesAreServed) {
  // The .br copy exists on disk but is reached only through negotiation, under the plain name. The
  // fonts path is a real directory, and gets the same 404 as a missing file.
  for (const char* path : {"/play/outside.txt", "/play/index.html.br", "/play/../etc/hostname",
                           "/play/fonts/fallback/", "/play/missing.js"}) {
    auto r = Get(path);
    ASSERT_TRUE(r) << path;
    EXPECT_EQ(r->status, 404) << path;
  }
  auto post = client_->Post("/play/index.html", "x", "text/plain");
  ASSERT_TRUE(post);
  // The path exists and only the method is wrong, so the answer is 405, not 404.
  EXPECT_EQ(post->status, 405);
}

TEST_F(WebFilesTest, OnlyNamedOriginsMayCallTheRoutes) {
  auto allowed = Get("/health", {{"Origin", "https://cdn.example.org"}});
  ASSERT_TRUE(allowed);
  EXPECT_EQ(allowed->get_header_value("Access-Control-Allow-Origin"), "https://cdn.example.org");
  auto other = Get("/health", {{"Origin", "https://elsewhere.example"}});
  ASSERT_TRUE(other);
  // The request itself is still answered; it is the missing header that makes a browser withhold
  // the response from the calling page.
  EXPECT_FALSE(other->has_header("Access-Control-Allow-Origin"));

  const std::string preflight =
      "OPTIONS /mp/collect HTTP/1.1\r\nHost: x\r\nOrigin: ORIGIN\r\nAccess-Control-Request-Method: POST\r\n"
      "Access-Control-Request-Headers: content-type\r\nConnection: close\r\n\r\n";
  auto ask = [&](const std::string& origin) {
    std::string request = preflight;
    // The 6 is the length of the placeholder "ORIGIN". The search is case-sensitive, so it skips
    // the header name "Origin" that stands before it.
    request.replace(request.find("ORIGIN"), 6, origin);
    return RawExchange(server_->port(), request).bytes;
  };
  const std::string yes = ask("https://cdn.example.org");
  EXPECT_EQ(yes.substr(0, yes.find("\r\n")), "HTTP/1.1 204 No Content") << yes;
  EXPECT_NE(yes.find("Access-Control-Allow-Methods: POST"), std::string::npos) << yes;
  EXPECT_NE(yes.find("Access-Control-Allow-Headers: Content-Type"), std::string::npos) << yes;
  const std::string no = ask("https://elsewhere.example");
  // Unlike the plain GET above, a preflight from an unnamed origin is refused by its status.
  EXPECT_EQ(no.substr(0, no.find("\r\n")), "HTTP/1.1 403 Forbidden") << no;
}

}  // namespace
}  // namespace pelluvia::servertest
