// The network ad SDK's identifier of one ad placement (a spot), and the steps every adapter of that
// SDK begins with.
#pragma once
#include <string>

namespace pelluvia {

class INetworkAds;
class World;

struct IMobileAdIds {
  std::string spotId;
};

// Registers the spot (inline, or full-screen) with the publisher's partner and media ids and starts
// it. Returns the SDK, or null when the world has none.
INetworkAds* StartIMobileSpot(World& world, const IMobileAdIds& ids, bool fullScreen);

}  // namespace pelluvia
