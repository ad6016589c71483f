/*
 * Decides from the raw bytes of a socket address whether a connection to it may be made. An IPv4
 * address passes when no closed block holds it; a plain IPv6 address must lie in the assigned
 * global range, outside its closed parts. IPv6 forms that carry an IPv4 address are judged by the
 * IPv4 test on those four bytes. A null address or another family is refused.
 */
#include "push/PeerAddress.h"

#include <netinet/in.h>

#include <cstdint>
#include <cstring>

namespace pelluvia::server {
namespace {

struct Block {
  uint32_t base;
  int bits;
};

// Not the public internet (RFC 6890 and its updates).
constexpr Block kClosedV4[] = {
    {0x00000000, 8},   {0x0a000000, 8},   {0x64400000, 10}, {0x7f000000, 8},  {0xa9fe0000, 16},
    {0xac100000, 12},  {0xc0000000, 24},  {0xc0000200, 24}, {0xc0a80000, 16}, {0xc6120000, 15},
    {0xc6336400, 24},  {0xcb007100, 24},  {0xe0000000, 4},  {0xf0000000, 4},
};

// Compares the leading `bits` bits: for a /12 both sides shift by 20, so 0xac1f0001 and 0xac100000
// both give 0xac1 and match. `bits` must be 1 to 32, since shifting by 32 is undefined.
bool In(uint32_t address, Block b) { return (address >> (32 - b.bits)) == (b.base >> (32 - b.bits)); }

bool ReachableV4(uint32_t address, bool allowLoopback) {
  if (allowLoopback && In(address, {0x7f000000, 8})) return true;
  for (const Block& b : kClosedV4)
    if (In(address, b)) return false;
  return true;
}

uint32_t V4At(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
         static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
}

bool ReachableV6(const uint8_t* a, bool allowLoopback) {
  static const uint8_t kZero[16] = {};
  static const uint8_t kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  static const uint8_t kNat64[12] = {0, 0x64, 0xff, 0x9b, 0, 0, 0, 0, 0, 0, 0, 0};
  // Both prefixes lie outside 2000::/3, so the last test would refuse them if they were not
  // handled first.
  if (std::memcmp(a, kMapped, 12) == 0 || std::memcmp(a, kNat64, 12) == 0) return ReachableV4(V4At(a + 12), allowLoopback);
  if (std::memcmp(a, kZero, 15) == 0) return a[15] == 1 && allowLoopback;  // :: and ::1
  if ((a[0] & 0xfe) == 0xfc) return false;                          // unique local fc00::/7
  if (a[0] == 0xfe && (a[1] & 0xc0) == 0x80) return false;          // link-local fe80::/10
  if (a[0] == 0xfe && (a[1] & 0xc0) == 0xc0) return false;          // site-local fec0::/10
  if (a[0] == 0xff) return false;                                   // multicast
  if (a[0] == 0x20 && a[1] == 0x01 && a[2] == 0x0d && a[3] == 0xb8) return false;  // documentation
  if (a[0] == 0x01 && a[1] == 0x00 && std::memcmp(a + 2, kZero, 6) == 0) return false;  // discard 100::/64
  // Has to stand before the last test, which all of 2002::/16 would pass whatever it carries.
  // Loopback inside it stays refused even with `allowLoopback`.
  if (a[0] == 0x20 && a[1] == 0x02) return ReachableV4(V4At(a + 2), false);  // 6to4 carries an IPv4 address
  return (a[0] & 0xe0) == 0x20;  // only global unicast 2000::/3 is assigned
}

}  // namespace

bool IsReachablePeer(const sockaddr* address, bool allowLoopback) {
  if (!address) return false;
  if (address->sa_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
    // The blocks are written in host order, the socket address is in network order.
    return ReachableV4(ntohl(v4->sin_addr.s_addr), allowLoopback);
  }
  if (address->sa_family == AF_INET6) {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
    return ReachableV6(v6->sin6_addr.s6_addr, allowLoopback);
  }
  return false;
}

}  // namespace pelluvia::server
