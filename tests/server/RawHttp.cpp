#include "RawHttp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pelluvia::servertest {

int ConnectLoopback(int port) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(s);
    return -1;
  }
  return s;
}

RawReply RawExchange(int port, const std::string& request, int waitMs) {
  RawReply reply;
  const int s = ConnectLoopback(port);
  if (s < 0) return reply;
  size_t sent = 0;
  while (sent < request.size()) {
    // Without MSG_NOSIGNAL, writing to a connection the server has closed could raise SIGPIPE and
    // end the test program.
    const ssize_t n = send(s, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;  // the server may close before taking everything
    sent += static_cast<size_t>(n);
  }
  char buffer[8192];
  for (;;) {
    pollfd p{s, POLLIN, 0};
    // The wait starts again after each piece of data, so waitMs limits a silence and not the whole
    // exchange.
    if (poll(&p, 1, waitMs) <= 0) break;
    const ssize_t n = recv(s, buffer, sizeof buffer, 0);
    if (n <= 0) {
      reply.closedByServer = true;
      break;
    }
    reply.bytes.append(buffer, static_cast<size_t>(n));
  }
  close(s);
  return reply;
}

}  // namespace pelluvia::servertest
