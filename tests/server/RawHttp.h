// Bytes straight onto a loopback socket, for requests no well-behaved client would send.
#pragma once
#include <string>

namespace pelluvia::servertest {

struct RawReply {
  std::string bytes;
  bool closedByServer = false;  // the server ended the connection (rather than our wait)
};

// A connected loopback socket, or -1.
int ConnectLoopback(int port);

// Sends `request`, then reads until the server closes or `waitMs` pass without data.
RawReply RawExchange(int port, const std::string& request, int waitMs = 1500);

}  // namespace pelluvia::servertest
