// The icon beside a status value (food, water): it follows the value its text shows, and a low
// value shows before it is critical by the icon's shape (hollow, with a badge) as well as by a
// warmer colour of icon and text, so it reads without telling hues apart.
#pragma once
#include <string>

#include "platform/Engine.h"

namespace pelluvia {

class StatusGauge : public Component {
 public:
  Text* value = nullptr;   // "70%", written by the value's owner
  Image* icon = nullptr;
  std::string picture;     // the icon; picture + "_low" when low
  int lowAt = 30;          // at or below this percentage the value is low

  void Update() override;
  bool low() const { return low_; }

 private:
  unsigned long long seen_ = ~0ull;
  bool low_ = false;
};

}  // namespace pelluvia
