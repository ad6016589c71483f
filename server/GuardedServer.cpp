/*
 * Passes each request from the hub to httplib's process_request, and keeps the connection only if
 * that succeeds and the client has not closed it.
 */
#include "GuardedServer.h"

namespace pelluvia::server {

GuardedServer::GuardedServer(HubLimits limits, ConnectionHub::Judge judge, ConnectionHub::OnRefused onRefused)
    : hub_(
          limits, std::move(judge),
          [this](httplib::Stream& stream, bool last) {
            bool closedByClient = false;
            const bool ok = process_request(stream, last, closedByClient, nullptr);
            return ok && !closedByClient;
          },
          std::move(onRefused)) {}

}  // namespace pelluvia::server
