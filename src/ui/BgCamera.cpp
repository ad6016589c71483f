/*
 * Destroys its whole object in Awake; the size check matches three exact portrait resolutions, not
 * their landscape forms.
 */
#include "ui/BgCamera.h"

#include "platform/Camera.h"

namespace pelluvia {

void BgCamera::Awake() { world().Destroy(&gameObject()); }

bool BgCamera::IsMajorIPhoneDevice() const {
  const Screen& s = Screen::Of(world());
  return (s.width == 640 && s.height == 1136) || (s.width == 750 && s.height == 1334) ||
         (s.width == 1080 && s.height == 1920);
}

}  // namespace pelluvia
