/*
 * Reads the body of a schedule request into a PushSchedule, or refuses it as a whole.
 * ParseScheduleBody takes the JSON apart: the endpoint must have an origin by EndpointOrigin, the
 * keys must decode to exact lengths, and each reminder must pass ReadReminder. EndpointOrigin does
 * double duty, as the test of an endpoint and as the source of its normalized origin. EndpointHost
 * checks nothing and only cuts out text. The current time is passed in, so the same input gives
 * the same result.
 */
#include "push/PushRules.h"

#include "push/Base64Url.h"
#include "rules/CappedJson.h"

namespace pelluvia::server {
namespace {

using nlohmann::json;

bool IsHostChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Printable text (the parser has already refused ill-formed UTF-8; escapes can still bring controls).
bool IsPrintable(std::string_view text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

// The reminder kinds go out as the push's Topic, whose alphabet is base64url's.
bool IsValidKind(std::string_view kind) {
  // An empty kind passes, and means the same as a missing one.
  if (kind.size() > kMaxReminderKindBytes) return false;
  for (char c : kind)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
      return false;
  return true;
}

// The pointer leads into `object` and is good only as long as that JSON value lives unchanged.
const std::string* StringField(const json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

std::optional<std::string> KeyField(const json& keys, const char* key, size_t bytes) {
  const std::string* text = StringField(keys, key);
  // Refuses oversized text before decoding it. The limit leaves room for the encoding and its
  // padding: 65 bytes take 87 characters, 88 with padding, and 130 are let through to the exact
  // check below.
  if (!text || text->size() > 2 * bytes) return std::nullopt;
  auto raw = Base64UrlDecode(*text);
  if (!raw || raw->size() != bytes) return std::nullopt;
  return raw;
}

std::optional<PushReminder> ReadReminder(const json& r, int64_t now) {
  if (!r.is_object()) return std::nullopt;
  auto at = r.find("at");
  const std::string* title = StringField(r, "title");
  const std::string* text = StringField(r, "text");
  if (at == r.end() || !at->is_number_integer() || !title || !text) return std::nullopt;
  const int64_t when = at->get<int64_t>();
  // The limits are worked out from `now` because `when` can be any 64-bit number, and subtracting
  // it could overflow. Both ends are included: a time exactly 604800 seconds ago still passes.
  if (when < now - kMaxReminderPastSeconds || when > now + kMaxReminderAheadSeconds) return std::nullopt;
  if (title->size() > kMaxReminderTitleBytes || !IsPrintable(*title)) return std::nullopt;
  if (text->empty() || text->size() > kMaxReminderTextBytes || !IsPrintable(*text)) return std::nullopt;
  std::string kind;
  // A null kind counts as missing and leaves `kind` empty; any other value that is not a string
  // refuses the reminder.
  if (auto k = r.find("kind"); k != r.end() && !k->is_null()) {
    if (!k->is_string() || !IsValidKind(k->get_ref<const std::string&>())) return std::nullopt;
    kind = k->get<std::string>();
  }
  return PushReminder{when, *title, *text, std::move(kind)};
}

}  // namespace

std::string EndpointOrigin(std::string_view endpoint, bool allowHttp) {
  if (endpoint.size() > kMaxEndpointBytes) return {};
  // Some URL parsers read a backslash as a slash, so it could make two readers see different hosts
  // in one endpoint.
  for (unsigned char c : endpoint)
    if (c <= 0x20 || c >= 0x7f || c == '#' || c == '\\') return {};
  std::string scheme;
  for (const char* s : {"https://", "http://"}) {
    // A match at position 0 only, and case-sensitive: a scheme in capitals is refused.
    if (endpoint.rfind(s, 0) == 0) scheme = s;
  }
  if (scheme.empty() || (scheme == "http://" && !allowHttp)) return {};
  std::string_view rest = endpoint.substr(scheme.size());
  // With no path or query `end` is npos, and the authority is all of the rest.
  const size_t end = rest.find_first_of("/?");
  const std::string_view authority = rest.substr(0, end);
  std::string_view host = authority;
  std::string_view port;
  if (!host.empty() && host.front() == '[') {
    const size_t close = host.find(']');
    // At least two characters must stand between the brackets: "[::]" closes at index 3 and
    // passes, "[:]" closes at 2 and does not.
    if (close == std::string_view::npos || close < 3) return {};
    for (char c : host.substr(1, close - 1))
      if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.'))
        return {};
    port = host.substr(close + 1);
    host = host.substr(0, close + 1);
    if (!port.empty() && port.front() != ':') return {};
  } else {
    const size_t colon = host.find(':');
    if (colon != std::string_view::npos) {
      // The port keeps its colon for now, so that "host:" with nothing after it differs from no
      // port at all and is refused below.
      port = host.substr(colon);
      host = host.substr(0, colon);
    }
    if (host.empty() || host.front() == '.' || host.front() == '-') return {};
    for (char c : host)
      if (!IsHostChar(c)) return {};  // a user name or password ('@') included
  }
  if (!port.empty()) {
    port.remove_prefix(1);
    // Five digits at most keep `value` at 99999 or less, so the sum cannot overflow before the
    // range test.
    if (port.empty() || port.size() > 5) return {};
    int value = 0;
    for (char c : port) {
      if (c < '0' || c > '9') return {};
      value = value * 10 + (c - '0');
    }
    if (value == 0 || value > 65535) return {};
    // Dropping the default port gives one origin for both spellings: 443 goes under https, 8443
    // stays.
    if ((scheme == "https://" && value == 443) || (scheme == "http://" && value == 80)) port = {};
  }
  std::string origin = scheme;
  // Lowers ASCII letters by hand, independent of the locale; the hex digits of an IPv6 host are
  // lowered too.
  for (char c : host) origin += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (!port.empty()) origin += ":" + std::string(port);
  return origin;
}

std::string EndpointHost(std::string_view endpoint) {
  const size_t start = endpoint.find("://");
  if (start == std::string_view::npos) return "?";
  std::string_view rest = endpoint.substr(start + 3);
  // The cut is only at the path or query, so a port stays in the result.
  return std::string(rest.substr(0, rest.find_first_of("/?")));
}

std::optional<PushSchedule> ParseScheduleBody(std::string_view body, int64_t now, bool allowHttp) {
  auto doc = ParseCappedJson(body, kMaxScheduleBodyBytes, 4);
  if (!doc || !doc->is_object()) return std::nullopt;
  auto subscription = doc->find("subscription");
  auto reminders = doc->find("reminders");
  if (subscription == doc->end() || !subscription->is_object() || reminders == doc->end() || !reminders->is_array() ||
      reminders->size() > kMaxReminders) {
    return std::nullopt;
  }
  PushSchedule schedule;
  const std::string* endpoint = StringField(*subscription, "endpoint");
  auto keys = subscription->find("keys");
  // The origin is computed here just to test the endpoint; the schedule keeps the endpoint as it
  // was sent, path included.
  if (!endpoint || EndpointOrigin(*endpoint, allowHttp).empty() || keys == subscription->end() || !keys->is_object())
    return std::nullopt;
  auto p256dh = KeyField(*keys, "p256dh", 65);
  auto auth = KeyField(*keys, "auth", 16);
  // KeyField has fixed the length at 65, so the first byte exists.
  if (!p256dh || !auth || static_cast<unsigned char>((*p256dh)[0]) != 0x04) return std::nullopt;
  schedule.subscription = {*endpoint, std::move(*p256dh), std::move(*auth)};
  // One bad reminder refuses the whole request, so a schedule is never taken in part. An empty
  // list is accepted and gives a schedule without reminders.
  for (const json& r : *reminders) {
    auto reminder = ReadReminder(r, now);
    if (!reminder) return std::nullopt;
    schedule.reminders.push_back(std::move(*reminder));
  }
  return schedule;
}

}  // namespace pelluvia::server
