#include <cmath>

#include "Field.h"
#include "Mask.h"
#include "Shapes.h"
#include "Sprites.h"

namespace art {

Canvas DrawRipple() {
    Canvas c(128, 128);
    const Vec2 centre{64.0f, 64.0f};
    // A faint halo inside the ring makes it read as water pushed outward.
    FillBox(c, c.Bounds(), [&](Vec2 p) {
        const float r = Length(p - centre);
        const float k = std::exp(-std::pow((r - 55.0f) / 6.0f, 2.0f)) * (r < 58.0f ? 1.0f : 0.0f);
        return Paint({1.0f, 1.0f, 1.0f}, 0.16f * k);
    });
    Mask ring(128, 128);
    ring.Ring(centre, 58.0f, 1.6f);
    ring.Paint(c, Paint({1.0f, 1.0f, 1.0f}, 0.9f));
    return c;
}

Canvas DrawGlowDot() {
    Canvas c(64, 64);
    const Vec2 centre{32.0f, 32.0f};
    FillBox(c, c.Bounds(), [&](Vec2 p) {
        const float r = Length(p - centre) / 30.0f;
        // Bright core, long soft tail, exactly nothing at the edge of the square.
        const float k = (std::exp(-r * r * 9.0f) * 0.6f + std::exp(-r * r * 3.0f) * 0.4f) * Smoothstep(1.0f, 0.8f, r);
        return Paint({1.0f, 1.0f, 1.0f}, k);
    });
    return c;
}

Canvas DrawLightCone() {
    Canvas c(128, 256);
    FillBox(c, c.Bounds(), [](Vec2 p) {
        const float t = p.y / 256.0f;
        const float halfWidth = 10.0f + 52.0f * t;
        const float across = (p.x - 64.0f) / halfWidth;
        const float k = std::exp(-across * across * 2.5f) * Smoothstep(1.0f, 0.55f, t) * Smoothstep(0.0f, 0.08f, t);
        return Paint({1.0f, 1.0f, 1.0f}, 0.8f * k);
    });
    return c;
}

}  // namespace art
