#include <cmath>
#include <functional>
#include <vector>

#include "Field.h"
#include "Shapes.h"
#include "Sprites.h"

namespace art {
namespace {

constexpr int kIconSize = 64;

// A drop: the arc of a circle below and the tangents from it to a point above.
Polygon Drop(Vec2 centre, float r, float tipHeight) {
    const float spread = std::acos(r / tipHeight);
    std::vector<Vec2> pts{{centre.x, centre.y - tipHeight}};
    const float a0 = -0.5f * kPi + spread, a1 = 1.5f * kPi - spread;
    for (int i = 0; i <= 48; ++i) {
        const float a = Mix(a0, a1, i / 48.0f);
        pts.push_back(centre + Vec2{std::cos(a), std::sin(a)} * r);
    }
    return Polygon(pts);
}

float GrainDistance(Vec2 p, Vec2 centre) {
    const Vec2 q = p - centre;
    const float wobble = 1.0f * std::sin(std::atan2(q.y, q.x) * 3.0f + 0.6f);
    return EllipseDistance(p, centre, {19.0f, 15.5f}) - wobble;
}

// White on clear with a soft dark edge so it reads over light water; `low` draws the shape hollow
// with an exclamation badge, so a low value shows by its shape, not by colour alone.
Canvas StatusIcon(const std::function<float(Vec2)>& shape, bool low) {
    Canvas c(kIconSize, kIconSize);
    FillShape(c, c.Bounds(), [&](Vec2 p) { return shape(p - Vec2{0.0f, 1.5f}); },
              [](Vec2, float d) { return Paint({0.0f, 0.05f, 0.1f}, 0.35f * Smoothstep(2.5f, -1.5f, d)); });
    if (low) {
        FillShape(c, c.Bounds(), [&](Vec2 p) { return std::fabs(shape(p) + 2.5f) - 2.5f; },
                  [](Vec2, float) { return Paint({1.0f, 1.0f, 1.0f}, 1.0f); });
        const Vec2 badge{49.0f, 15.0f};
        FillShape(c, c.Bounds(), [&](Vec2 p) { return CircleDistance(p, badge, 12.5f); },
                  [](Vec2, float) { return Paint({0.0f, 0.05f, 0.1f}, 0.55f); });
        FillShape(c, c.Bounds(), [&](Vec2 p) { return CircleDistance(p, badge, 10.5f); },
                  [](Vec2, float) { return Paint({1.0f, 1.0f, 1.0f}, 1.0f); });
        const auto mark = [&](Vec2 p) {
            const float bar = SegmentDistance(p, badge + Vec2{0.0f, -6.0f}, badge + Vec2{0.0f, 1.5f}) - 1.9f;
            const float dot = CircleDistance(p, badge + Vec2{0.0f, 6.0f}, 2.0f);
            return std::min(bar, dot);
        };
        FillShape(c, c.Bounds(), mark, [](Vec2, float) { return Paint(Hex(0x1B2A36), 1.0f); });
    } else {
        FillShape(c, c.Bounds(), shape, [](Vec2, float) { return Paint({1.0f, 1.0f, 1.0f}, 1.0f); });
    }
    return c;
}

}  // namespace

Canvas DrawStatusIcon(StatusIconKind kind, bool low) {
    if (kind == StatusIconKind::Food) return StatusIcon([](Vec2 p) { return GrainDistance(p, {30.0f, 34.0f}); }, low);
    const Polygon drop = Drop({30.0f, 39.0f}, 15.0f, 31.0f);
    return StatusIcon([&](Vec2 p) { return drop.Distance(p); }, low);
}

}  // namespace art
