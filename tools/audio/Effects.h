// The sound effects: the sparkle of a water change and the drop of a food pellet.
#pragma once
#include <string>
#include <vector>

#include "Buffer.h"

namespace pelluvia::audio {

struct Effect {
  std::string name;
  Buffer (*make)();
};

const std::vector<Effect>& EffectList();

}  // namespace pelluvia::audio
