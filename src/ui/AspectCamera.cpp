#include "ui/AspectCamera.h"

#include "ui/ScreenFit.h"

namespace pelluvia {

void AspectCamera::Start() {
  aspectRate = aspect.x / aspect.y;
  _camera = gameObject().GetComponent<Camera>();
  CreateBackgroundCamera();
  UpdateScreenRate();
}

void AspectCamera::Update() {
  if (!IsChangeAspect()) {
    UpdateScreenRate();
    _camera->ResetAspect();
  }
}

// The one background camera lives as a scene object of this world (not in a process-wide static,
// so two worlds never share it); a later AspectCamera reuses it while it exists.
void AspectCamera::CreateBackgroundCamera() {
  if (world().Find(BACKGROUND_CAMERA_NAME)) return;
  GameObject& o = world().CreateObject(BACKGROUND_CAMERA_NAME);
  auto& cam = o.AddComponent<Camera>();
  cam.depth = -99;
  cam.fieldOfView = 1;
  cam.farClipPlane = 1.1f;
  cam.nearClipPlane = 1;
  cam.cullingMask = 0;
  cam.backgroundColor = {backgroundColor.r / 255.0f, backgroundColor.g / 255.0f, backgroundColor.b / 255.0f,
                         backgroundColor.a / 255.0f};
  cam.clearSolidColor = true;
  cam.useOcclusionCulling = false;
}

void AspectCamera::UpdateScreenRate() {
  const Screen& screen = Screen::Of(world());
  _camera->rect = FitViewport(aspect, screen.width, screen.height);
}

bool AspectCamera::IsChangeAspect() const { return _camera->aspect() == aspectRate; }

}  // namespace pelluvia
