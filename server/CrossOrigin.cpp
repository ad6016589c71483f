/*
 * Compares a request's Origin, as an exact string, with the configured list, and echoes a matching
 * origin back instead of a wildcard.
 */
#include "CrossOrigin.h"

#include <algorithm>

namespace pelluvia::server {

bool CrossOrigin::Allowed(const std::string& origin) const {
  // A request without an Origin header reads as an empty string, which never matches.
  return !origin.empty() && std::find(origins_.begin(), origins_.end(), origin) != origins_.end();
}

void CrossOrigin::Decorate(const httplib::Request& req, httplib::Response& res) const {
  if (!enabled()) return;
  // Set even when the origin is not allowed, because the answer depends on Origin and a shared
  // cache must not reuse it for another.
  res.set_header("Vary", "Origin");
  const std::string origin = req.get_header_value("Origin");
  if (Allowed(origin)) res.set_header("Access-Control-Allow-Origin", origin);
}

void CrossOrigin::AnswerPreflight(const httplib::Request& req, httplib::Response& res,
                                  const std::vector<std::string>& methods) const {
  const std::string origin = req.get_header_value("Origin");
  res.set_header("Vary", "Origin");
  if (!Allowed(origin)) {
    res.status = 403;
    res.set_content("origin not allowed\n", "text/plain; charset=utf-8");
    return;
  }
  std::string allow;
  // GET and POST become "GET, POST".
  for (const auto& m : methods) allow += (allow.empty() ? "" : ", ") + m;
  res.status = 204;
  res.set_header("Access-Control-Allow-Origin", origin);
  res.set_header("Access-Control-Allow-Methods", allow);
  res.set_header("Access-Control-Allow-Headers", "Content-Type, Accept-Language");
  res.set_header("Access-Control-Max-Age", "600");
}

}  // namespace pelluvia::server
