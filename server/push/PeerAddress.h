// Which addresses the server may send pushes to. Endpoints come from outside, so a subscription
// must not turn the server against its own network: only public addresses are reached, checked
// at each connection (after the name is resolved, so a name cannot be pointed elsewhere later).
#pragma once
#include <sys/socket.h>

namespace pelluvia::server {

// False for loopback, private, link-local, shared, documentation, multicast and reserved
// addresses (IPv4, IPv6, and IPv4 inside IPv6); `allowLoopback` lets 127.0.0.0/8 and ::1 through.
bool IsReachablePeer(const sockaddr* address, bool allowLoopback);

}  // namespace pelluvia::server
