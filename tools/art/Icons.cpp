#include <cmath>

#include "Field.h"
#include "Jellyfish.h"
#include "Shapes.h"
#include "Sprites.h"

namespace art {
namespace {

constexpr float kIconFrame = 3.0f;  // a relaxed, open bell reads best when small

// The creature centred in a square of `size` px, filling `share` of its height.
Placement JellyIn(int size, float share) {
    const float s = static_cast<float>(size) * share / 210.0f;
    return {{size / 2.0f, size / 2.0f - s * 128.0f}, s};
}

// Water behind the creature: light above, deep below, a glow where the creature is.
Rgba Water(Vec2 p, float size) {
    const float t = Clamp01(p.y / size);
    const Rgb top = Hex(0x74CBC8);
    const Rgb deep = Hex(0x15566A);
    Rgb c = Mix(top, deep, std::pow(t, 0.9f));
    const Vec2 q = (p - Vec2{size * 0.5f, size * 0.42f}) * (1.0f / size);
    const float glow = 0.22f * std::exp(-Dot(q, q) * 9.0f);
    c = {c.r + glow * 0.9f, c.g + glow * 0.85f, c.b + glow};
    return Paint(c, 1.0f);
}

}  // namespace

Canvas DrawAppIcon(int size) {
    Canvas c(size, size);
    const float s = static_cast<float>(size);
    const Vec2 centre{s / 2.0f, s / 2.0f};
    const Vec2 half{s * 0.44f, s * 0.44f};
    const float corner = s * 0.2f;
    FillShape(c, c.Bounds(), [&](Vec2 p) { return RoundedBoxDistance(p, centre + Vec2{0.0f, s * 0.015f}, half, corner); },
              [&](Vec2, float d) { return Paint({0.0f, 0.08f, 0.1f}, 0.3f * Smoothstep(0.0f, -s * 0.03f, d)); });
    FillShape(c, c.Bounds(), [&](Vec2 p) { return RoundedBoxDistance(p, centre, half, corner); },
              [&](Vec2 p, float) { return Water(p, s); });
    // Small icons show the creature larger: its fine tentacles vanish anyway, the bell must read.
    Canvas jelly(size, size);
    DrawJellyfish(jelly, kIconFrame, JellyIn(size, size <= 64 ? 0.95f : 0.78f));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float inside = Coverage(RoundedBoxDistance({x + 0.5f, y + 0.5f}, centre, half, corner));
            jelly.At(x, y) = jelly.At(x, y) * inside;
        }
    }
    c.Draw(jelly, 0, 0);
    return c;
}

Canvas DrawNotifySmallIcon() {
    constexpr int kSize = 96;
    Canvas jelly(kSize, kSize);
    DrawJellyfish(jelly, kIconFrame, JellyIn(kSize, 0.92f));
    // Status bars show only the shape: white, with the creature's own translucency as alpha.
    Canvas c(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float a = Clamp01(jelly.At(x, y).a * 1.25f);
            c.At(x, y) = {a, a, a, a};
        }
    }
    return c;
}

Canvas DrawNotifyLargeIcon() {
    constexpr int kSize = 192;
    Canvas c(kSize, kSize);
    const Vec2 centre{kSize / 2.0f, kSize / 2.0f};
    FillShape(c, c.Bounds(), [&](Vec2 p) { return CircleDistance(p, centre, kSize / 2.0f - 2.0f); },
              [&](Vec2 p, float) { return Water(p, kSize); });
    Canvas jelly(kSize, kSize);
    DrawJellyfish(jelly, kIconFrame, JellyIn(kSize, 0.74f));
    c.Draw(jelly, 0, 0);
    return c;
}

}  // namespace art
