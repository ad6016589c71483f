#include <cmath>
#include <vector>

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

Canvas DrawGlowRing() {
    Canvas c(128, 128);
    const Vec2 centre{64.0f, 64.0f};
    FillBox(c, c.Bounds(), [&](Vec2 p) {
        const float r = Length(p - centre) / 62.0f;
        // A soft core and a wider ring of light around it, both gone before the square's edge.
        const float core = std::exp(-r * r * 14.0f) * 0.55f;
        const float ring = std::exp(-std::pow((r - 0.62f) / 0.13f, 2.0f)) * 0.7f;
        const float halo = std::exp(-r * r * 2.2f) * 0.18f;
        return Paint({1.0f, 1.0f, 1.0f}, std::min(1.0f, (core + ring + halo) * Smoothstep(1.0f, 0.86f, r)));
    });
    return c;
}

Canvas DrawGlowSpark() {
    Canvas c(64, 64);
    const Vec2 centre{32.0f, 32.0f};
    FillBox(c, c.Bounds(), [&](Vec2 p) {
        const Vec2 q = p - centre;
        const float r = Length(q) / 30.0f;
        // Four thin rays along the axes over a small round glow: a glint in the water.
        const float ax = std::fabs(q.x) / 30.0f, ay = std::fabs(q.y) / 30.0f;
        const float rays = std::exp(-ay * ay * 900.0f) * (1.0f - ax) + std::exp(-ax * ax * 900.0f) * (1.0f - ay);
        const float core = std::exp(-r * r * 12.0f);
        return Paint({1.0f, 1.0f, 1.0f}, Clamp01((core + 0.8f * Clamp01(rays)) * Smoothstep(1.0f, 0.7f, r)));
    });
    return c;
}

Canvas DrawBubble() {
    Canvas c(32, 32);
    const Vec2 centre{16.0f, 16.0f};
    FillShape(c, c.Bounds(), [&](Vec2 p) { return CircleDistance(p, centre, 13.0f); }, [&](Vec2, float d) {
        // Clear in the middle, a bright film at the edge.
        const float edge = std::exp(d / 2.2f);
        return Paint({0.9f, 1.0f, 1.0f}, 0.08f + 0.6f * edge);
    });
    const Vec2 shine{11.5f, 11.0f};
    FillShape(c, c.Bounds(), [&](Vec2 p) { return EllipseDistance(p, shine, {3.6f, 2.4f}); },
              [](Vec2, float d) { return Paint({1.0f, 1.0f, 1.0f}, 0.9f * Smoothstep(0.5f, -1.5f, d)); });
    return c;
}

Canvas DrawSpinner() {
    Canvas c(64, 64);
    const Vec2 centre{32.0f, 32.0f};
    // Three quarters of a ring whose tail fades, so turning it reads as motion.
    Mask ring(64, 64);
    constexpr int kSteps = 64;
    std::vector<StrokePoint> pts;
    for (int i = 0; i <= kSteps; ++i) {
        const float u = static_cast<float>(i) / kSteps;
        const float a = -0.5f * kPi + u * 1.5f * kPi;
        pts.push_back({centre + Vec2{std::cos(a), std::sin(a)} * 24.0f, 3.2f, u});
    }
    ring.Line(pts);
    ring.Paint(c, [](Vec2, float tone) { return Paint({1.0f, 1.0f, 1.0f}, 0.95f * tone * tone); });
    return c;
}

}  // namespace art
