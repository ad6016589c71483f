// Cycles a sprite through a list of named pictures at a fixed rate of game time; the creature's
// breathing, whose contracted picture is the moment of each push.
#pragma once
#include <string>
#include <vector>

#include "platform/Engine.h"

namespace pelluvia {

class SpriteAnimator : public Component {
 public:
  std::vector<std::string> pictures;
  float framesPerSecond = 12;

  void Start() override;
  void Update() override;
  int frameIndex() const { return index_; }

 private:
  void Show();
  Sprite* sprite_ = nullptr;
  double elapsed_ = 0;
  int index_ = 0;
};

// "kumanomi_0" .. "kumanomi_23": the creature's breathing cycle.
std::vector<std::string> CreaturePictures();

}  // namespace pelluvia
