/*
 * Start registers and starts the full-screen spot; Show later asks for it by spotId.
 */
#include "ads/IMobileInterstitial.h"

namespace pelluvia {

void IMobileInterstitial::Start() {
  ids = AnIMobileAdIds;
  StartIMobileSpot(world(), ids, true);
}

void IMobileInterstitial::Show() {
  if (INetworkAds* ads = world().services().networkAds) ads->ShowFullScreenAd(ids.spotId);
}

}  // namespace pelluvia
