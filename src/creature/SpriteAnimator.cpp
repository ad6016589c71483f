#include "creature/SpriteAnimator.h"

#include <cmath>

namespace pelluvia {

void SpriteAnimator::Start() {
  sprite_ = gameObject().GetComponent<Sprite>();
  Show();
}

void SpriteAnimator::Update() {
  if (pictures.empty()) return;
  elapsed_ += world().time().deltaTime;
  // Counted in game time, so the rhythm does not depend on the frame rate.
  double cycle = pictures.size() / static_cast<double>(framesPerSecond);
  elapsed_ = std::fmod(elapsed_, cycle);
  index_ = static_cast<int>(elapsed_ * framesPerSecond) % static_cast<int>(pictures.size());
  Show();
}

void SpriteAnimator::Show() {
  if (sprite_ && !pictures.empty()) sprite_->picture = pictures[static_cast<size_t>(index_)];
}

std::vector<std::string> CreaturePictures() {
  std::vector<std::string> names;
  for (int i = 0; i < 24; ++i) names.push_back("kumanomi_" + std::to_string(i));
  return names;
}

}  // namespace pelluvia
