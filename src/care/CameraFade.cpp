/*
 * Moves the overlay colour toward its target at a rate per second that StartFade works out once,
 * and Advance applies on each overlay pass.
 */
#include "care/CameraFade.h"

#include <cmath>

namespace pelluvia {

void CameraFade::StartFade(Color color, float fadeDuration) {
  if (fadeDuration <= 0) {
    SetScreenOverlayColor(color);
    return;
  }
  const Color& c = m_CurrentScreenOverlayColor;
  m_TargetScreenOverlayColor = color;
  // From alpha 0 to 1 in 0.5 s the rate is 2 per second; passes of 0.2 s give 0.4, 0.8, then the
  // exact target, as the 0.2 left is less than a step.
  m_DeltaColor = {(color.r - c.r) / fadeDuration, (color.g - c.g) / fadeDuration, (color.b - c.b) / fadeDuration,
                  (color.a - c.a) / fadeDuration};
}

bool CameraFade::reached() const {
  const Color& c = m_CurrentScreenOverlayColor;
  const Color& t = m_TargetScreenOverlayColor;
  float dr = c.r - t.r, dg = c.g - t.g, db = c.b - t.b, da = c.a - t.a;
  return dr * dr + dg * dg + db * db + da * da < 1e-10f;
}

void CameraFade::Advance(float dt) {
  const Color& c = m_CurrentScreenOverlayColor;
  const Color& t = m_TargetScreenOverlayColor;
  if (reached()) return;
  // Only the alpha decides the end: a fade that keeps its alpha runs on at its rate.
  if (std::fabs(c.a - t.a) < std::fabs(m_DeltaColor.a) * dt) {
    SetScreenOverlayColor(t);
    m_DeltaColor = {0, 0, 0, 0};
  } else {
    // The colour is passed by value, so it is complete before c, a reference to the current
    // colour, changes.
    SetScreenOverlayColor({c.r + m_DeltaColor.r * dt, c.g + m_DeltaColor.g * dt, c.b + m_DeltaColor.b * dt,
                           c.a + m_DeltaColor.a * dt});
  }
}

void CameraFade::Inspect(nlohmann::json& snapshot) const {
  const Color& c = m_CurrentScreenOverlayColor;
  snapshot["fade"] = {c.r, c.g, c.b, c.a};
}

}  // namespace pelluvia
