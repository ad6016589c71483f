// The Web Push routes on the HTTP front: GET /push/vapid_public_key and POST /push/schedule.
#pragma once
#include "HttpFront.h"
#include "push/PushService.h"

namespace pelluvia::server {

void AddPushRoutes(HttpFront& front, PushService& push);

}  // namespace pelluvia::server
