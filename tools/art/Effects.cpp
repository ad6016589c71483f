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
