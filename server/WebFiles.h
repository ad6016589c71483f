// The browser build served under /play/: the files of one folder (scripts/build-web.sh's
// build-web/web), each at its own exact path, found once at start. Each answer carries its type
// (application/wasm for the module, so the browser compiles it while it arrives), the smallest
// copy the browser takes (FILE.br or FILE.gz beside FILE), an ETag from the file's size and time
// so that a return visit costs a 304, "no-cache" (the names never change, so every use checks
// the file is still the same), and the page's protections (a content security policy, no
// embedding, no sniffing, its own browsing context group). Files are read from disk per request:
// the fonts fetched later are tens of megabytes.
#pragma once
#include <string>

namespace pelluvia::server {

class HttpFront;

// Adds the routes of every regular file under `dir` (links are not followed); the page itself
// is also at /play/, and /play answers with a redirect there. Returns the number of files.
size_t AddWebRoutes(HttpFront& front, const std::string& dir);

// The type a browser needs for a file name ("application/wasm" for .wasm).
std::string WebContentType(const std::string& name);

}  // namespace pelluvia::server
