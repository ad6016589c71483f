/*
 * Paints one frame of the jellyfish, driven mainly by the squeeze that JellySqueeze gives for it.
 * BellAt turns the squeeze into the bell's proportions, and the other parts are measured from that
 * Bell, so they move together. Tentacles and arms also ask JellySqueeze about earlier frames,
 * point by point, which makes them trail behind. Shapes are worked out in local units and pass
 * through the Placement just before drawing, lengths through its Len, so one drawing serves
 * different sizes.
 */
#include "Jellyfish.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Color.h"
#include "Field.h"
#include "Mask.h"
#include "Noise.h"
#include "Shapes.h"

namespace art {
namespace {

// The cycle's rest point, where JellySqueeze gives 0. With the push at frame 12 the bell closes in
// 7 frames and takes the other 17 to open. It must stay below kJellyPushFrame, since their
// difference is a divisor.
constexpr float kWidestFrame = 5.0f;
constexpr float kTentacleLagFrames = 1.0f;

// The bell at one moment, in local units.
struct Bell {
    float halfWidth;  // of the ellipse the dome is cut from
    float height;     // centre to apex
    float centreY;
    float rimAngle;   // where the dome ends; past a right angle the rim tucks in under the bell
    float hollow;     // how far the underside arches up
    float squeeze;

    float ApexY() const { return centreY - height; }
    // Angle 0 is the apex and positive angles go right. The power is taken of the absolute sine
    // and the sign put back, since pow gives NaN for a negative base with a fractional exponent. A
    // sine of 0.5 becomes about 0.55, which pushes the shoulders out.
    Vec2 Dome(float angle) const {
        const float s = std::sin(angle);
        // Slightly fuller shoulders than an ellipse.
        const float x = halfWidth * (s < 0.0f ? -1.0f : 1.0f) * std::pow(std::fabs(s), 0.85f);
        return {x, centreY - height * std::cos(angle)};
    }
    Vec2 RimRight() const { return Dome(rimAngle); }
    // The lower margin from the right rim (u = 0) to the left (u = 1), scalloped into small lappets.
    Vec2 Margin(float u) const {
        const Vec2 r = RimRight();
        const float x = Mix(r.x, -r.x, u);
        // Ten bumps of up to 1.8 units. The sine is zero at both ends, so the margin meets the
        // dome without a step.
        const float lappets = 1.8f * std::fabs(std::sin(kPi * u * 10.0f));
        return {x, r.y - hollow * std::sin(kPi * u) + lappets};
    }
};

// Values stand in Bell's field order, relaxed first and squeezed second. A full squeeze narrows
// the half width from 64 to 50 and lifts the apex from y 32 (86 - 54) to y 21 (81 - 60).
Bell BellAt(float squeeze) {
    return {Mix(64.0f, 50.0f, squeeze), Mix(54.0f, 60.0f, squeeze), Mix(86.0f, 81.0f, squeeze),
            Mix(1.72f, 2.03f, squeeze), Mix(7.0f, 14.0f, squeeze), squeeze};
}

std::vector<Vec2> BellOutline(const Bell& bell, Placement where) {
    std::vector<Vec2> pts;
    constexpr int kDomeSteps = 96;
    for (int i = 0; i <= kDomeSteps; ++i) {
        const float a = Mix(-bell.rimAngle, bell.rimAngle, static_cast<float>(i) / kDomeSteps);
        pts.push_back(where(bell.Dome(a)));
    }
    constexpr int kMarginSteps = 80;
    // The dome ran from the left rim to the right, and this returns from right to left. Both rims
    // are already in the list, so the first and last steps are left out; repeating them would add
    // zero-length edges.
    for (int i = 1; i < kMarginSteps; ++i) pts.push_back(where(bell.Margin(static_cast<float>(i) / kMarginSteps)));
    return pts;
}

float Phase(float frame) { return 2.0f * kPi * frame / kJellyFrames; }

// One oral arm or tentacle: a line hanging from `root`, shaped by the squeeze it felt a little
// earlier the further along it is.
struct Trail {
    float rootX;      // local x at the root
    float rootY;
    float length;
    float fanOut;     // how far the tip drifts sideways when relaxed, as a share of rootX
    float sway;       // amplitude of the slow wave
    float waveLength;
    float seed;
    float rootRadius;
    float tipRadius;
    float frill;      // ripple of the width (oral arms)
    float lagPerLength;
    float curl = 0.0f;
};

std::vector<StrokePoint> TrailPoints(const Trail& t, float frame, Placement where) {
    std::vector<StrokePoint> pts;
    constexpr int kSteps = 56;
    for (int i = 0; i <= kSteps; ++i) {
        const float u = static_cast<float>(i) / kSteps;
        const float s = u * t.length;
        // With lagPerLength 3 the root feels the squeeze of 1 frame ago and the tip that of 4
        // frames ago, so a tentacle's tip is at its straightest at frame 16, not 12.
        const float felt = JellySqueeze(frame - kTentacleLagFrames - t.lagPerLength * u);
        const float w = std::pow(u, 0.8f);
        // Scale of the tip's sideways place: fanOut 0.35 gives 1.35 relaxed and 0.825 squeezed, so
        // a root at x 40 has its tip at 54 and then 33, before wave and curl.
        const float spread = Mix(1.0f + t.fanOut, 1.0f - 0.5f * t.fanOut, felt);
        // The power of u holds the root still; subtracting the distance from the phase makes the
        // wave run down towards the tip.
        const float wave = t.sway * std::pow(u, 1.4f) *
                           std::sin(Phase(frame) - 2.0f * kPi * s / t.waveLength + t.seed);
        // Relaxed tips drift out and curl a little; a push pulls them straight.
        const float curl = t.curl * (1.0f - felt) * u * u * u * (t.rootX < 0.0f ? -1.0f : 1.0f);
        const float x = Mix(t.rootX, t.rootX * spread, w) + wave + curl;
        const float y = t.rootY + s * Mix(0.94f, 1.06f, felt);
        float r = Mix(t.rootRadius, t.tipRadius, u);
        if (t.frill > 0.0f) r *= 1.0f + t.frill * std::sin(s * 0.42f + t.seed * 3.0f);
        pts.push_back({where({x, y}), where.Len(r), 1.0f - u});
    }
    return pts;
}

void DrawTentacles(Canvas& canvas, const Bell& bell, float frame, Placement where, bool front) {
    constexpr int kCount = 16;
    Mask mask(canvas.Width(), canvas.Height());
    for (int i = 0; i < kCount; ++i) {
        // The half step keeps the roots off the exact sides, where the sine would be 0 and front
        // or back a matter of rounding. Tentacles 0 to 7 are in front, 8 to 15 behind.
        const float around = 2.0f * kPi * (static_cast<float>(i) + 0.5f) / kCount;
        if ((std::sin(around) > 0.0f) != front) continue;
        const float u = (1.0f - std::cos(around)) * 0.5f;
        const Vec2 root = bell.Margin(u) + Vec2{0.0f, front ? 1.5f : -1.0f};
        Trail t{};
        t.rootX = root.x * 0.96f;
        t.rootY = root.y;
        // Hashed on the tentacle's index and not on the frame, so each keeps its length, sway and
        // curl through the cycle. The second argument tells the properties apart.
        t.length = Mix(88.0f, 122.0f, HashUnit(i, 3, 7));
        t.fanOut = 0.35f;
        t.sway = Mix(4.0f, 8.0f, HashUnit(i, 5, 7));
        t.waveLength = Mix(70.0f, 105.0f, HashUnit(i, 9, 7));
        t.seed = 2.0f * kPi * HashUnit(i, 11, 7);
        t.rootRadius = 1.25f;
        t.tipRadius = 0.35f;
        t.lagPerLength = 3.0f;
        t.curl = Mix(4.0f, 10.0f, HashUnit(i, 13, 7));
        mask.Line(TrailPoints(t, frame, where));
    }
    const Rgb colour{1.0f, 0.87f, 0.96f};
    const float strength = front ? 0.75f : 0.45f;
    mask.Paint(canvas, [&](Vec2, float tone) { return Paint(colour, strength * Mix(0.08f, 0.85f, tone)); });
}

void DrawOralArms(Canvas& canvas, const Bell& bell, float frame, Placement where) {
    constexpr float kRootX[4] = {-8.0f, -3.0f, 3.0f, 8.0f};
    constexpr float kLength[4] = {72.0f, 84.0f, 80.0f, 68.0f};
    // Six units above the middle of the margin, so the bell painted afterwards covers the roots.
    const float rootY = bell.Margin(0.5f).y - 6.0f;
    Mask body(canvas.Width(), canvas.Height());
    Mask core(canvas.Width(), canvas.Height());
    for (int i = 0; i < 4; ++i) {
        Trail t{};
        t.rootX = kRootX[i] * Mix(1.0f, 0.8f, bell.squeeze);
        t.rootY = rootY;
        t.length = kLength[i];
        t.fanOut = 1.6f;
        t.sway = 3.5f;
        t.waveLength = 60.0f + 8.0f * i;
        t.seed = 1.3f * i;
        t.rootRadius = 5.5f;
        t.tipRadius = 1.6f;
        t.frill = 0.28f;
        t.lagPerLength = 2.0f;
        body.Line(TrailPoints(t, frame, where));
        // Only the widths and the frill change, and neither moves the points, so the thin core
        // follows the middle of the body.
        t.rootRadius = 1.6f;
        t.tipRadius = 0.5f;
        t.frill = 0.0f;
        core.Line(TrailPoints(t, frame, where));
    }
    const Rgb rose{0.96f, 0.64f, 0.84f};
    body.Paint(canvas, [&](Vec2, float tone) { return Paint(rose, Mix(0.18f, 0.55f, tone)); });
    const Rgb light{1.0f, 0.9f, 0.97f};
    core.Paint(canvas, [&](Vec2, float tone) { return Paint(light, Mix(0.05f, 0.35f, tone)); });
}

void DrawBellBody(Canvas& canvas, const Bell& bell, const Polygon& outline, Placement where) {
    const float apexY = where(Vec2{0.0f, bell.ApexY()}).y;
    const float rimY = where(bell.RimRight()).y;
    const float edgeSoft = where.Len(7.0f);
    const Rgb top{0.95f, 0.76f, 0.92f};
    const Rgb low{0.80f, 0.72f, 0.96f};
    const Rgb rim{1.0f, 0.95f, 0.99f};
    const auto dist = [&](Vec2 p) { return outline.Distance(p); };

    // A faint luminous halo just outside the bell.
    const float haloWidth = where.Len(10.0f);
    // The shape is the bell grown by haloWidth, so the shader adds that width back to get the
    // distance to the bell. Pixels inside get no halo, which would otherwise tint the translucent
    // body.
    FillShape(canvas, outline.Bounds(haloWidth + 2.0f), [&](Vec2 p) { return dist(p) - haloWidth; },
              [&](Vec2, float d) {
                  const float inner = d + haloWidth;  // distance to the bell itself
                  return Paint(rim, 0.10f * Smoothstep(haloWidth, 0.0f, inner) * (inner > 0.0f ? 1.0f : 0.0f));
              });

    FillShape(canvas, outline.Bounds(2.0f), dist, [&](Vec2 p, float d) {
        const float g = Clamp01((p.y - apexY) / (rimY - apexY));
        const float edge = std::exp(d / edgeSoft);
        const Rgb c = Mix(Mix(top, low, g), rim, edge * 0.8f);
        // The cap matters at the apex edge, where the sum would reach 0.88; arms and far tentacles
        // must still show through.
        const float alpha = std::min(0.85f, 0.6f + 0.12f * (1.0f - g) + 0.16f * edge);
        return Paint(c, alpha);
    });
}

float PolylineDistance(Vec2 p, const std::vector<Vec2>& pts) {
    float best = 1e30f;
    for (size_t i = 1; i < pts.size(); ++i) best = std::min(best, SegmentDistance(p, pts[i - 1], pts[i]));
    return best;
}

void DrawGonads(Canvas& canvas, const Bell& bell, Placement where) {
    // Four horseshoes in a ring round the bell's axis, seen a little from above: the near ones sit
    // lower and show stronger than the far ones. Drawn as soft glowing bands, seen through jelly.
    for (int i = 0; i < 4; ++i) {
        const float around = (0.36f + 0.5f * static_cast<float>(i)) * kPi;
        const float across = std::cos(around);
        const float near = std::sin(around);
        const Vec2 c{bell.halfWidth * 0.42f * across, bell.centreY - bell.height * (0.3f - 0.07f * near)};
        const float size = 1.0f + 0.18f * near;
        const float rx = bell.halfWidth * 0.13f * size * (0.75f + 0.25f * std::fabs(near));
        const float ry = bell.height * 0.13f * size;
        std::vector<Vec2> pts;
        constexpr int kSteps = 32;
        for (int k = 0; k <= kSteps; ++k) {
            // Leaves a gap of 1.6 radians round the angle pi/2, which points down the picture, so
            // the horseshoe opens at the bottom.
            const float a = Mix(0.5f * kPi + 0.8f, 2.5f * kPi - 0.8f, static_cast<float>(k) / kSteps);
            pts.push_back(where(c + Vec2{std::cos(a) * rx, std::sin(a) * ry}));
        }
        const float band = where.Len(2.6f);
        const float strength = 0.26f + 0.10f * near;
        const Vec2 at = where(c);
        const Box box = Box::Around(at, at, where.Len(std::max(rx, ry)) + band * 3.0f);
        // Filled out to 2.5 band widths, where exp(-6.25) is about 0.002, so the cut-off does not
        // show. The shader adds the 2.5 back to measure from the line itself.
        FillShape(canvas, box, [&](Vec2 p) { return PolylineDistance(p, pts) - band * 2.5f; }, [&](Vec2, float d) {
            const float r = (d + band * 2.5f) / band;
            return Paint({0.97f, 0.62f, 0.84f}, strength * std::exp(-r * r));
        });
    }
}

// Faint radial canals running from the crown to the margin; the near ones show, the far ones hardly.
void DrawCanals(Canvas& canvas, const Bell& bell, Placement where) {
    constexpr int kCanals = 16;
    Mask mask(canvas.Width(), canvas.Height());
    for (int i = 0; i < kCanals; ++i) {
        const float around = 2.0f * kPi * (static_cast<float>(i) + 0.25f) / kCanals;
        const float near = std::sin(around);
        if (near < 0.2f) continue;
        std::vector<StrokePoint> pts;
        constexpr int kSteps = 30;
        for (int k = 0; k <= kSteps; ++k) {
            const float u = static_cast<float>(k) / kSteps;
            const float angle = Mix(0.18f, bell.rimAngle - 0.04f, u);
            const Vec2 d = bell.Dome(angle);
            // Seen a little from above, the near side of the dome sits lower.
            const Vec2 p{d.x * std::cos(around), d.y + 3.0f * near * std::sin(angle)};
            // The tone fades to nothing at the crown, where the canals converge, and is weaker for
            // those near the sides.
            pts.push_back({where(p), where.Len(0.7f), near * Smoothstep(0.0f, 0.3f, u)});
        }
        mask.Line(pts);
    }
    mask.Paint(canvas, [](Vec2, float tone) { return Paint({1.0f, 0.93f, 0.99f}, 0.16f * tone); });
}

void DrawLight(Canvas& canvas, const Bell& bell, const Polygon& outline, Placement where) {
    const Vec2 glowAt = where({0.0f, bell.centreY - bell.height * 0.2f});
    const float glowRadius = where.Len(bell.halfWidth * 0.62f);
    FillShape(canvas, outline.Bounds(2.0f), [&](Vec2 p) { return outline.Distance(p); }, [&](Vec2 p, float) {
        const Vec2 q = p - glowAt;
        const float k = std::exp(-Dot(q, q) / (glowRadius * glowRadius));
        // The colour is well above the alpha, so adding it brightens the bell while hardly making
        // it more opaque.
        return Rgba{0.16f * k, 0.12f * k, 0.15f * k, 0.02f * k};
    }, Blend::Add);

    // Bright margin, where the bell's edge is seen end on.
    Mask margin(canvas.Width(), canvas.Height());
    std::vector<Vec2> pts;
    for (int i = 0; i <= 60; ++i) pts.push_back(where(bell.Margin(static_cast<float>(i) / 60.0f)));
    margin.Line(pts, where.Len(1.1f));
    margin.Paint(canvas, Paint({1.0f, 0.96f, 1.0f}, 0.55f));

    // Soft sheen on the upper left of the dome.
    const Vec2 sheenAt = where({-bell.halfWidth * 0.36f, bell.ApexY() + bell.height * 0.3f});
    const Vec2 sheenRadii{where.Len(bell.halfWidth * 0.3f), where.Len(bell.height * 0.16f)};
    const float soft = where.Len(9.0f);
    FillShape(canvas, Box::Around(sheenAt, sheenAt, sheenRadii.x + 2.0f),
              [&](Vec2 p) { return EllipseDistance(p, sheenAt, sheenRadii); },
              [&](Vec2, float d) { return Paint({1.0f, 1.0f, 1.0f}, 0.32f * Smoothstep(0.0f, -soft, d)); });
}

}  // namespace

// Two half cosines, both flat where they meet, so the motion has no jerk. Frame 8.5 is half way
// through the push and gives 0.5. Frame 0 comes 12 frames after the last push, so u is 12/17 and
// the result about 0.2.
float JellySqueeze(float frame) {
    constexpr float kPeriod = kJellyFrames;
    constexpr float kPeak = kJellyPushFrame;
    float f = std::fmod(frame, kPeriod);
    // fmod keeps the sign of its argument, so lagged frames before 0 are moved up: -4 becomes 20.
    if (f < 0.0f) f += kPeriod;
    if (f >= kWidestFrame && f <= kPeak) {
        const float u = (f - kWidestFrame) / (kPeak - kWidestFrame);
        return 0.5f - 0.5f * std::cos(kPi * u);
    }
    const float since = f >= kPeak ? f - kPeak : f + kPeriod - kPeak;
    const float u = since / (kPeriod - (kPeak - kWidestFrame));
    return 0.5f + 0.5f * std::cos(kPi * u);
}

// The order of the calls carries the depth: far tentacles and arms go under the translucent bell,
// canals, bands and light onto it, near tentacles last. It paints over what the canvas holds and
// does not clear it.
void DrawJellyfish(Canvas& canvas, float frame, Placement where) {
    const Bell bell = BellAt(JellySqueeze(frame));
    const Polygon outline(BellOutline(bell, where));
    DrawTentacles(canvas, bell, frame, where, false);
    DrawOralArms(canvas, bell, frame, where);
    DrawBellBody(canvas, bell, outline, where);
    DrawCanals(canvas, bell, where);
    DrawGonads(canvas, bell, where);
    DrawLight(canvas, bell, outline, where);
    DrawTentacles(canvas, bell, frame, where, true);
}

}  // namespace art
