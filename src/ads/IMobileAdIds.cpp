/*
 * Runs the start sequence of a spot: registration under the partner and media ids comes first,
 * then StartSpot. Inline adapters stop early when the result is null.
 */
#include "ads/IMobileAdIds.h"

#include "app/Define.h"
#include "platform/Engine.h"

namespace pelluvia {

INetworkAds* StartIMobileSpot(World& world, const IMobileAdIds& ids, bool fullScreen) {
  INetworkAds* ads = world.services().networkAds;
  if (!ads) return nullptr;
  const Define& d = Define::Instance();
  if (fullScreen) ads->RegisterFullScreenSpot(d.IMOBILE_PERTNER_ID, d.IMOBILE_MEDIA_ID, ids.spotId);
  else ads->RegisterInlineSpot(d.IMOBILE_PERTNER_ID, d.IMOBILE_MEDIA_ID, ids.spotId);
  ads->StartSpot(ids.spotId);
  return ads;
}

}  // namespace pelluvia
