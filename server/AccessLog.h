// One line per request on standard output: who, what, outcome, time. Values are escaped so a
// request cannot forge log lines.
#pragma once
#include <httplib.h>

#include <string>

namespace pelluvia::server {

// Sets up the asynchronous access logger; call once before serving.
void StartAccessLog();
// `params` is nullptr for routes whose query must not be logged.
void WriteAccessLine(const std::string& address, const std::string& method, const std::string& path,
                     const httplib::Params* params, int status, size_t bytes, double ms);

}  // namespace pelluvia::server
