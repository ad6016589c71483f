/*
 * Paints the tank into one opaque canvas, back to front: lit water, specks, a hazy far dune, the
 * sand floor and finally the pebbles. The colour helpers work from the pixel position alone, and
 * scattered items take their places from hashes of the loop index. SandEdge is shared by the
 * floor, its haze and the pebbles, which ties them to the same ridge. Each layer blends over the
 * ones before it, so the order in DrawBackground decides what hides what.
 */
#include "Background.h"

#include <cmath>

#include "Color.h"
#include "Field.h"
#include "Noise.h"
#include "Shapes.h"

namespace art {
namespace {

constexpr float kSandTop = 858.0f;

// Gives the y of the ridge at x, with smaller values higher up. The two sines move it at most 15
// px from kSandTop, and the noise adds a little.
float SandEdge(float x) {
    return kSandTop + 10.0f * std::sin(x / 120.0f + 0.7f) + 5.0f * std::sin(x / 47.0f + 2.1f) +
           3.0f * (Fbm(x / 60.0f, 3.0f, 41, 3) - 0.5f);
}

Rgb Water(float x, float y) {
    const Rgb surface = Hex(0x6CC3C3);
    const Rgb middle = Hex(0x2C8595);
    const Rgb deep = Hex(0x0E4656);
    const float t = y / kTankHeight;
    // Both branches give `middle` at t = 0.45, which is y = 432 of 960, so the gradient has no
    // seam. y must not be negative, since std::pow gives NaN for a negative base with exponent
    // 0.9.
    const Rgb c = t < 0.45f ? Mix(surface, middle, std::pow(t / 0.45f, 0.9f))
                            : Mix(middle, deep, std::pow((t - 0.45f) / 0.55f, 0.9f));
    // Darker towards the side walls.
    const float side = std::fabs(x / kTankWidth - 0.5f) * 2.0f;
    return c * (1.0f - 0.12f * side * side);
}

// Thin bright lines where the surface focuses light; they fade with depth.
float Caustic(float x, float y) {
    const float wx = x / 70.0f + 0.8f * Fbm(x / 150.0f, y / 150.0f, 11, 3);
    const float wy = y / 34.0f + 0.8f * Fbm(x / 150.0f + 9.0f, y / 150.0f, 12, 3);
    const float n = Fbm(wx, wy, 13, 2);
    // Turns the contour where the noise passes 0.5 into a line: 1 on the contour, about 0.37 when
    // n is 0.026 away.
    const float line = std::exp(-std::pow((n - 0.5f) / 0.026f, 2.0f));
    return line;
}

// Soft slanted shafts of light from the surface.
float Shafts(float x, float y) {
    constexpr float kCentre[5] = {70.0f, 190.0f, 265.0f, 380.0f, 480.0f};
    constexpr float kWidth[5] = {26.0f, 40.0f, 18.0f, 34.0f, 22.0f};
    constexpr float kStrength[5] = {0.6f, 1.0f, 0.5f, 0.8f, 0.55f};
    float sum = 0.0f;
    for (int i = 0; i < 5; ++i) {
        const float cx = kCentre[i] - y * 0.22f;  // leaning: the light comes from the upper right
        const float w = kWidth[i] * (1.0f + y / 500.0f);
        const float dx = (x - cx) / w;
        sum += kStrength[i] * std::exp(-dx * dx);
    }
    // Reaches 0 at y = 820, so the shafts end above the sand.
    const float fade = std::pow(1.0f - Clamp01(y / 820.0f), 1.6f);
    return sum * fade;
}

Rgb Sand(float x, float y) {
    // The clamp matters where the ridge rises above kSandTop: a negative depth would turn the
    // std::pow below into NaN.
    const float depth = Clamp01((y - kSandTop) / (kTankHeight - kSandTop));
    const Rgb lit = Hex(0xD6BE8F);
    const Rgb shade = Hex(0x98805E);
    Rgb c = Mix(lit, shade, std::pow(depth, 0.7f));
    // Gentle ripples and fine grain.
    const float ripple = std::sin(x / 11.0f + 3.0f * Fbm(x / 80.0f, y / 30.0f, 31, 3) + y / 40.0f);
    const float grain = HashUnit(static_cast<int>(x), static_cast<int>(y), 33) - 0.5f;
    const float patch = Fbm(x / 40.0f, y / 14.0f, 34, 3) - 0.5f;
    c = c * (1.0f + 0.035f * ripple + 0.07f * grain + 0.12f * patch);
    // Seen through the water: a bluish cast, stronger further back where the floor meets the haze.
    const float far = std::exp(-(y - SandEdge(x)) / 22.0f);
    return Mix(c, Hex(0x2F7F88), 0.16f + 0.3f * far);
}

void DrawPebbles(Canvas& canvas) {
    for (int i = 0; i < 14; ++i) {
        const float x = 20.0f + 500.0f * HashUnit(i, 1, 51);
        const float y = SandEdge(x) + 14.0f + 80.0f * HashUnit(i, 2, 51);
        const Vec2 radii{3.0f + 5.0f * HashUnit(i, 3, 51), 2.0f + 3.0f * HashUnit(i, 4, 51)};
        const Vec2 c{x, y};
        const Rgb tone = Mix(Hex(0x7E725F), Hex(0xB4A99A), HashUnit(i, 5, 51));
        // The shadow goes down before the stone and peeps out 1.5 px below it, so the box needs
        // more padding than the stone's own.
        FillShape(canvas, Box::Around(c, c, radii.x + 4.0f),
                  [&](Vec2 p) { return EllipseDistance(p, c + Vec2{0.0f, 1.5f}, radii); },
                  [&](Vec2, float) { return Paint({0.1f, 0.12f, 0.1f}, 0.25f); });
        FillShape(canvas, Box::Around(c, c, radii.x + 2.0f),
                  [&](Vec2 p) { return EllipseDistance(p, c, radii); },
                  [&](Vec2 p, float) {
                      const float lit = Clamp01(0.5f - (p.y - c.y) / (2.0f * radii.y));
                      return Paint(Mix(tone * 0.8f, tone * 1.15f, lit), 0.9f);
                  });
    }
}

// Specks drifting in the water.
void DrawSpecks(Canvas& canvas) {
    for (int i = 0; i < 46; ++i) {
        const Vec2 c{540.0f * HashUnit(i, 1, 61), 40.0f + 780.0f * HashUnit(i, 2, 61)};
        const float r = 0.8f + 1.6f * HashUnit(i, 3, 61);
        const float alpha = 0.08f + 0.14f * HashUnit(i, 4, 61);
        // At 2.5 r the glow has fallen to exp(-6.25), about 0.002, so the circle's edge cuts it
        // off unseen.
        FillShape(canvas, Box::Around(c, c, r * 3.0f), [&](Vec2 p) { return CircleDistance(p, c, r * 2.5f); },
                  [&](Vec2 p, float) {
                      const float k = std::exp(-Dot(p - c, p - c) / (r * r));
                      return Paint({0.9f, 1.0f, 1.0f}, alpha * k);
                  });
    }
}

}  // namespace

Canvas DrawBackground() {
    Canvas canvas(kTankWidth, kTankHeight);
    FillBox(canvas, canvas.Bounds(), [](Vec2 p) {
        Rgb c = Water(p.x, p.y);
        const float depthFade = std::pow(1.0f - Clamp01(p.y / 620.0f), 2.0f);
        const float light = 0.07f * Caustic(p.x, p.y) * depthFade + 0.11f * Shafts(p.x, p.y);
        c = {c.r + light * 0.85f, c.g + light, c.b + light * 0.95f};
        return Paint(c, 1.0f);
    });
    DrawSpecks(canvas);

    // A far dune, half lost in the haze, gives the floor some depth.
    FillShape(canvas, {0, static_cast<int>(kSandTop) - 50, kTankWidth, kTankHeight},
              [](Vec2 p) { return kSandTop - 16.0f + 9.0f * std::sin(p.x / 90.0f + 4.0f) - p.y; },
              [](Vec2 p, float) { return Paint(Mix(Sand(p.x, p.y + 30.0f), Water(p.x, p.y), 0.62f), 1.0f); });

    // Sand floor, with the light of the surface still playing on it.
    const auto edge = [](Vec2 p) { return SandEdge(p.x) - p.y; };
    // The distance is the vertical gap to the ridge, close to the true one because the slope is
    // gentle. The box starts 24 px above kSandTop so that the crests are not cut off flat.
    FillShape(canvas, {0, static_cast<int>(kSandTop) - 24, kTankWidth, kTankHeight},
              [&](Vec2 p) { return edge(p); }, [](Vec2 p, float d) {
                  Rgb c = Sand(p.x, p.y);
                  const float caustic = 0.07f * Caustic(p.x * 0.8f, p.y * 2.2f);
                  c = {c.r + caustic, c.g + caustic, c.b + caustic * 0.9f};
                  // A brighter lip where the ridge catches the light.
                  const float lip = std::exp(d / 3.0f);
                  // d is negative inside, so the lip is 1 on the ridge and about 0.37 at 3 px
                  // below it.
                  return Paint(Mix(c, Hex(0xD8CBA6), 0.35f * lip), 1.0f);
              });
    DrawPebbles(canvas);
    return canvas;
}

}  // namespace art
