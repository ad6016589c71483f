// The tank: the main camera fitted to the portrait screen, and the water background whose colour
// the water rules set.
#include "platform/Camera.h"
#include "scenes/SceneParts.h"
#include "ui/AspectCamera.h"
#include "ui/BgCamera.h"

namespace pelluvia {

namespace {
constexpr float kHalfHeight = 5;                          // world units
constexpr float kHalfWidth = kHalfHeight * 540.0f / 960;  // the canvas's portrait ratio
}  // namespace

void BuildTank(World& world, SceneRefs& refs) {
  GameObject& camera = world.CreateObject("Main Camera");
  camera.tag = "MainCamera";
  camera.transform.localPosition = {0, 0, -10};
  auto& cam = camera.AddComponent<Camera>();
  cam.orthographic = true;
  cam.orthographicSize = kHalfHeight;
  cam.backgroundColor = {0.02f, 0.08f, 0.12f, 1};
  auto& fit = camera.AddComponent<AspectCamera>();
  fit.aspect = {9, 16};
  fit.backgroundColor = {0, 0, 0, 255};
  refs.mainCamera = &camera;

  // A camera kept for laying out the scene; it removes itself and never draws.
  GameObject& layoutCamera = world.CreateObject("Bg Camera");
  layoutCamera.AddComponent<Camera>().cullingMask = 0;
  layoutCamera.AddComponent<BgCamera>();

  GameObject& background = world.CreateObject("background");
  auto& sprite = background.AddComponent<Sprite>();
  sprite.picture = "background";
  sprite.layer = SortingLayer::Background;
  sprite.size = {2 * kHalfWidth, 2 * kHalfHeight};
  refs.background = &background;
}

}  // namespace pelluvia
