// The screen fader: a full-screen colour overlay whose colour moves at a constant rate toward a
// target; drawn over everything while its alpha is above 0.
#pragma once
#include "platform/Engine.h"

namespace pelluvia {

class CameraFade : public Component {
 public:
  Color m_CurrentScreenOverlayColor{0, 0, 0, 0};
  Color m_TargetScreenOverlayColor{0, 0, 0, 0};
  Color m_DeltaColor{0, 0, 0, 0};
  int m_FadeGUIDepth = -1000;

  void Awake() override { SetScreenOverlayColor(m_CurrentScreenOverlayColor); }
  void SetScreenOverlayColor(Color color) { m_CurrentScreenOverlayColor = color; }
  void StartFade(Color color, float fadeDuration);
  // Advances the fade by one overlay pass of `deltaTime` seconds.
  void Advance(float deltaTime);
  void OnGUI() override { Advance(world().time().deltaTime); }
  void Inspect(nlohmann::json& snapshot) const override;

  Color currentColor() const { return m_CurrentScreenOverlayColor; }
  bool visible() const { return m_CurrentScreenOverlayColor.a > 0; }
  bool reached() const;  // the overlay shows its target colour
  // Resumes a routine on the first frame the overlay shows its target colour. A fade started
  // between frames gets one step fewer inside its own duration than one started in a frame.
  WaitUntil UntilReached() const {
    return WaitUntil{[this] { return reached(); }};
  }
};

}  // namespace pelluvia
