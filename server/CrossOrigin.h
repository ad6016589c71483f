// Pages from other origins calling the server's routes (CORS). The browser build the server
// serves itself is of the server's own origin and needs none of this; an operator who serves the
// page elsewhere (a CDN) names that origin with --web-origin, and only such origins are answered:
// an allowed Origin gets Access-Control-Allow-Origin on every answer, and its preflights (OPTIONS
// before a POST of JSON) are answered with the route's methods.
#pragma once
#include <httplib.h>

#include <string>
#include <vector>

namespace pelluvia::server {

class CrossOrigin {
 public:
  explicit CrossOrigin(std::vector<std::string> origins) : origins_(std::move(origins)) {}

  bool enabled() const { return !origins_.empty(); }
  void Decorate(const httplib::Request& req, httplib::Response& res) const;
  // An OPTIONS request: 204 with what an allowed origin may send, 403 for any other origin.
  void AnswerPreflight(const httplib::Request& req, httplib::Response& res,
                       const std::vector<std::string>& methods) const;

 private:
  bool Allowed(const std::string& origin) const;
  std::vector<std::string> origins_;
};

}  // namespace pelluvia::server
