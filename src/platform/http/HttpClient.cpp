/*
 * Holds the parts of the HTTP interface that do not depend on how bytes are moved: fallback status
 * phrases, the decode step and header lookup. A client calls Decode after it has filled in the
 * body and error, because a reply that already failed is not decoded.
 */
#include "platform/http/HttpClient.h"

#include <exception>

namespace pelluvia::http {

const char* StandardPhrase(long status) {
  switch (status) {
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Unknown Error";
  }
}

void Decode(const Request& request, Response& reply) {
  if (!reply.ok() || !request.decode) return;
  try {
    reply.decoded = request.decode(reply.body);
  } catch (const std::exception&) {
    // A throw ends up in the same null check as a decoder that returns null.
    reply.decoded = nullptr;
  }
  if (!reply.decoded) reply.error = "the reply could not be decoded";
}

// Names are compared exactly, so "Content-Type" finds nothing where "content-type" does.
std::string Response::Header(std::string_view lowerName) const {
  for (const auto& [name, value] : headers)
    if (name == lowerName) return value;
  return {};
}

}  // namespace pelluvia::http
