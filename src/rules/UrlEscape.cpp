/*
 * Maps each input byte on its own to one or three output characters, so a multi-byte character
 * becomes several escapes: C3 A9 gives "%c3%a9".
 */
#include "rules/UrlEscape.h"

namespace pelluvia {
namespace {

constexpr std::string_view kReserved = "@&;:<>=?\"'/\\!#%+$,{}|^[]`";

bool NeedsPercent(unsigned char byte) {
  return byte < 0x20 || byte > 0x7E || kReserved.find(static_cast<char>(byte)) != std::string_view::npos;
}

}  // namespace

std::string UrlEscape(std::string_view utf8) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  // Three characters per byte is the worst case, so the string never has to grow.
  out.reserve(utf8.size() * 3);
  for (char c : utf8) {
    auto byte = static_cast<unsigned char>(c);
    if (byte == ' ') {
      out += '+';
    } else if (NeedsPercent(byte)) {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace pelluvia
