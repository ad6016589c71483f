/*
 * Draws a colour at random until it differs from the light's own, then moves the light towards it
 * in a coroutine that takes one step per frame.
 */
#include "lights/LightColors.h"

#include <algorithm>

namespace pelluvia {

std::vector<Color> LightPalette() {
  return {
      {1, 0.92156863f, 0.015686275f, 1}, {0, 1, 0.4f, 1},
      {1, 0.625f, 0, 1},                 {0.9f, 0.4f, 1, 1},
      {1, 0.19607843f, 0.19607843f, 1},  {0.21960784f, 0.78431374f, 1, 1},
      {1, 0.5019608f, 0.5019608f, 1},
  };
}

bool SameColor(Color a, Color b) {
  const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
  return dr * dr + dg * dg + db * db + da * da < 1e-10f;
}

Color PickNewColor(const std::vector<Color>& list, Color from, Random& random) {
  // Without this exit an empty list would leave nothing to draw from, and a list holding only
  // `from` would keep the loop below drawing forever.
  if (std::none_of(list.begin(), list.end(), [&](Color c) { return !SameColor(c, from); })) return from;
  const int count = static_cast<int>(list.size());
  Color to = list[static_cast<size_t>(random.Range(0, count))];
  while (SameColor(to, from)) to = list[static_cast<size_t>(random.Range(0, count))];
  return to;
}

Routine BlendLightColor(World& world, Light& light, Color to, float duration, std::function<bool()> stop) {
  const Color from = light.color;
  float t = 0;
  for (;;) {
    if (stop && stop()) co_return;
    // Time is added before the first write: at 0.5 s a frame, a 2 s blend starts at a quarter and
    // ends on its fourth step.
    t += world.time().deltaTime;
    const float s = duration > 0 ? std::clamp(t / duration, 0.0f, 1.0f) : 1.0f;
    light.color = {Lerp(from.r, to.r, s), Lerp(from.g, to.g, s), Lerp(from.b, to.b, s), Lerp(from.a, to.a, s)};
    if (t >= duration) co_return;
    co_await NextFrame{};
  }
}

}  // namespace pelluvia
