// Gives the camera on its object a fixed aspect ratio by shrinking its viewport; the bars beside
// it are cleared to a plain colour by one background camera shared by every AspectCamera.
#pragma once
#include <cstdint>

#include "platform/Camera.h"
#include "platform/Engine.h"

namespace pelluvia {

struct Color32 {
  uint8_t r = 0, g = 0, b = 0, a = 255;
};

class AspectCamera : public Component {
 public:
  static constexpr const char* BACKGROUND_CAMERA_NAME = "Background Color Camera";

  Vec2 aspect{3, 4};
  Color32 backgroundColor{0, 0, 0, 255};
  float aspectRate = 0;

  void Start() override;
  void Update() override;

 private:
  void CreateBackgroundCamera();
  void UpdateScreenRate();
  bool IsChangeAspect() const;

  Camera* _camera = nullptr;
};

}  // namespace pelluvia
