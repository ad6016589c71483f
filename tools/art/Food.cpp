/*
 * Draws one food pellet in layers: a soft shadow, the shaded grain, then a broad shine and a small
 * bright spot towards the upper left.
 */
#include <cmath>

#include "Field.h"
#include "Shapes.h"
#include "Sprites.h"

namespace art {

Canvas DrawFood() {
    Canvas c(32, 32);
    const Vec2 centre{16.0f, 16.5f};
    // A grain a little wider than tall, with a slightly lumpy edge.
    const auto grain = [&](Vec2 p) {
        const Vec2 q = p - centre;
        // The angle times 3 gives three shallow bumps round the edge. Subtracting the wobble from
        // the distance moves the edge out or in by up to about 0.5 px.
        const float wobble = 0.5f * std::sin(std::atan2(q.y, q.x) * 3.0f + 0.6f);
        return EllipseDistance(p, centre, {9.5f, 8.0f}) - wobble;
    };
    FillShape(c, c.Bounds(), [&](Vec2 p) { return EllipseDistance(p, centre + Vec2{0.5f, 2.0f}, {10.5f, 8.5f}); },
              [](Vec2, float d) { return Paint({0.05f, 0.03f, 0.02f}, 0.22f * Smoothstep(1.0f, -3.0f, d)); });
    const Rgb light = Hex(0xC98A4E);
    const Rgb dark = Hex(0x6E4122);
    FillShape(c, c.Bounds(), grain, [&](Vec2 p, float d) {
        // Runs from 0 at the top of the grain, y = 8.5, to 1 at its bottom, y = 24.5.
        const float t = Clamp01((p.y - centre.y + 8.0f) / 16.0f);
        const float rim = std::exp(d / 1.5f);
        Rgb col = Mix(light, dark, t * 0.9f + 0.1f * rim);
        return Paint(col, 1.0f);
    });
    const Vec2 shine{12.5f, 12.5f};
    FillShape(c, c.Bounds(), [&](Vec2 p) { return EllipseDistance(p, shine, {4.0f, 2.6f}); },
              [&](Vec2, float d) { return Paint({1.0f, 0.93f, 0.8f}, 0.75f * Smoothstep(0.5f, -2.0f, d)); });
    FillShape(c, c.Bounds(), [&](Vec2 p) { return CircleDistance(p, {11.5f, 11.8f}, 1.3f); },
              [](Vec2, float) { return Paint({1.0f, 1.0f, 0.97f}, 0.9f); });
    return c;
}

}  // namespace art
