#include "WebFiles.h"

#include <spdlog/spdlog.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "HttpFront.h"

namespace pelluvia::server {
namespace {

namespace fs = std::filesystem;
using httplib::Request;
using httplib::Response;

const std::string kMount = "/play/";

// The page may run the module, talk to any server (notice pictures come from anywhere, the
// maker's server may be another host) and nothing else; no other site may frame it.
const char* kPagePolicy =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob:; connect-src 'self' http: https:; worker-src 'self'; manifest-src 'self'; "
    "object-src 'none'; base-uri 'none'; frame-ancestors 'none'";

bool Ends(const std::string& s, const char* suffix) {
  const std::string x(suffix);
  return s.size() >= x.size() && s.compare(s.size() - x.size(), x.size(), x) == 0;
}

// Whether the Accept-Encoding header takes `coding` (a quality of 0 refuses it).
bool Accepts(const std::string& header, const std::string& coding) {
  size_t at = 0;
  while (at < header.size()) {
    size_t end = header.find(',', at);
    if (end == std::string::npos) end = header.size();
    std::string item = header.substr(at, end - at);
    at = end + 1;
    item.erase(0, item.find_first_not_of(" \t"));
    const size_t semi = item.find(';');
    std::string name = item.substr(0, semi);
    name.erase(name.find_last_not_of(" \t") + 1);
    if (name != coding && name != "*") continue;
    if (semi == std::string::npos) return true;
    const size_t q = item.find("q=", semi);
    return q == std::string::npos || std::strtod(item.c_str() + q + 2, nullptr) > 0;
  }
  return false;
}

struct Variant {
  fs::path file;
  std::string coding;  // empty: the file as it is
};

// "size-time" of the file as it is now, with the coding: each copy has its own tag.
std::string ETagOf(const Variant& v, uint64_t size) {
  struct stat st {};
  const int64_t stamp = ::stat(v.file.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_mtime) : 0;
  char tag[80];
  std::snprintf(tag, sizeof tag, "\"%llx-%llx%s%s\"", static_cast<unsigned long long>(size),
                static_cast<unsigned long long>(stamp), v.coding.empty() ? "" : "-", v.coding.c_str());
  return tag;
}

bool TagListed(const std::string& header, const std::string& tag) {
  if (header.empty()) return false;
  if (header.find('*') != std::string::npos) return true;
  return header.find(tag) != std::string::npos || header.find("W/" + tag) != std::string::npos;
}

void Serve(const fs::path& file, const Request& req, Response& res) {
  std::vector<Variant> variants;
  const std::string accept = req.get_header_value("Accept-Encoding");
  std::error_code ec;
  for (const char* coding : {"br", "gzip"}) {
    const fs::path copy = file.string() + (std::string(coding) == "br" ? ".br" : ".gz");
    if (Accepts(accept, coding) && fs::is_regular_file(copy, ec)) variants.push_back({copy, coding});
  }
  variants.push_back({file, ""});
  const Variant& chosen = variants.front();
  const uint64_t size = fs::file_size(chosen.file, ec);
  if (ec) {
    res.status = 404;
    res.set_content("not found\n", "text/plain; charset=utf-8");
    return;
  }
  const std::string tag = ETagOf(chosen, size);
  const std::string name = file.filename().string();
  res.set_header("ETag", tag);
  res.set_header("Vary", "Accept-Encoding");
  // The names stay the same from one build to the next: every use asks whether it changed.
  res.set_header("Cache-Control", "no-cache");
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_header("Cross-Origin-Resource-Policy", "same-origin");
  if (name == "index.html") {
    res.set_header("Content-Security-Policy", kPagePolicy);
    res.set_header("Cross-Origin-Opener-Policy", "same-origin");
    res.set_header("Referrer-Policy", "no-referrer");
  }
  if (name == "sw.js") res.set_header("Service-Worker-Allowed", kMount);
  if (TagListed(req.get_header_value("If-None-Match"), tag)) {
    res.status = 304;
    return;
  }
  if (!chosen.coding.empty()) res.set_header("Content-Encoding", chosen.coding);
  // The library would compress a text answer again for the Accept-Encoding it sees: the copy
  // chosen here is the one sent. (The request is the library's own non-const object.)
  const_cast<Request&>(req).headers.erase("Accept-Encoding");
  // Read whole for each answer: the server's connection hub sends a response body in one go
  // (behind nginx, which serves these files itself, this path is not taken).
  std::ifstream in(chosen.file, std::ios::binary);
  std::string body(static_cast<size_t>(size), '\0');
  if (!in.read(body.data(), static_cast<std::streamsize>(size))) {
    res.status = 404;
    res.set_content("not found\n", "text/plain; charset=utf-8");
    return;
  }
  res.status = 200;
  res.set_content(std::move(body), WebContentType(name));
}

}  // namespace

std::string WebContentType(const std::string& name) {
  static const std::pair<const char*, const char*> kTypes[] = {
      {".html", "text/html; charset=utf-8"},      {".js", "text/javascript; charset=utf-8"},
      {".wasm", "application/wasm"},              {".data", "application/octet-stream"},
      {".json", "application/json"},              {".webmanifest", "application/manifest+json"},
      {".png", "image/png"},                      {".otf", "font/otf"},
      {".ttf", "font/ttf"},                       {".css", "text/css; charset=utf-8"},
  };
  for (const auto& [suffix, type] : kTypes)
    if (Ends(name, suffix)) return type;
  return "application/octet-stream";
}

size_t AddWebRoutes(HttpFront& front, const std::string& dir) {
  std::error_code ec;
  const fs::path root = fs::weakly_canonical(dir, ec);
  size_t count = 0;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_symlink() || !it->is_regular_file()) continue;
    const std::string rel = fs::relative(it->path(), root).generic_string();
    if (Ends(rel, ".gz") || Ends(rel, ".br")) continue;  // served in place of their originals
    const fs::path file = it->path();
    front.AddRoute(kMount + rel, {[file](const Request& req, Response& res) { Serve(file, req, res); }});
    if (rel == "index.html")
      front.AddRoute(kMount, {[file](const Request& req, Response& res) { Serve(file, req, res); }});
    ++count;
  }
  if (ec) spdlog::error("web build: cannot read {}: {}", dir, ec.message());
  front.AddRoute(kMount.substr(0, kMount.size() - 1), {[](const Request&, Response& res) {
    res.set_redirect(kMount, 301);
  }});
  return count;
}

}  // namespace pelluvia::server
