#include "ui/StatusGauge.h"

#include <cstdlib>

namespace pelluvia {

namespace {
constexpr Color kNormal{1, 1, 1, 1};
constexpr Color kLow{1, 0.78f, 0.38f, 1};
}  // namespace

void StatusGauge::Update() {
  if (!value || !icon || value->revision == seen_) return;
  seen_ = value->revision;
  // An empty text (before the first update) is not low.
  low_ = !value->text.empty() && std::atoi(value->text.c_str()) <= lowAt;
  icon->picture = low_ ? picture + "_low" : picture;
  icon->color = low_ ? kLow : kNormal;
  value->color = low_ ? kLow : kNormal;
}

}  // namespace pelluvia
