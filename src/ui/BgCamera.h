// Removes its own scene object when created: a camera placed there for editing never draws.
#pragma once
#include "platform/Engine.h"

namespace pelluvia {

class BgCamera : public Component {
 public:
  void Awake() override;

 private:
  bool IsMajorIPhoneDevice() const;
};

}  // namespace pelluvia
