// Keeps the layout rectangle on its object inside the screen's safe area, once, when created.
#pragma once
#include "platform/Engine.h"
#include "ui/ScreenFit.h"

namespace pelluvia {

class SafeAreaFitter : public Component {
 public:
  UiRect* target = nullptr;

  void Awake() override;

  // The anchors of a rectangle within its parent's rectangle (or the canvas), and back.
  static Anchors AnchorsOf(const GameObject& object);
  static void SetAnchors(GameObject& object, Anchors anchors);

 private:
  void ApplySafeArea();
};

}  // namespace pelluvia
