/*
 * Draws a round glass button with a white line icon on it. DrawButton paints a soft shadow, the
 * glass, a shine and a rim in turn, then has AddIcon stroke the chosen icon into two masks, one
 * for the icon's shadow and one for its lines. AddIcon describes the icons in local units round
 * their middle, and IconPen turns these into mask positions. The icon's colour is chosen only when
 * its mask is painted on the canvas.
 */
#include <cmath>
#include <vector>

#include "Field.h"
#include "Mask.h"
#include "Shapes.h"
#include "Sprites.h"

namespace art {
namespace {

constexpr int kButtonSize = 112;
constexpr float kLine = 2.5f;  // half width of the icon lines

// Line drawings in a box of about 44 px round `at`.
class IconPen {
public:
    // Keeps a reference to the mask, so the mask must outlive the pen. `turn` is in radians and,
    // with y pointing down, a positive value turns clockwise on screen.
    IconPen(Mask& mask, Vec2 at, float turn = 0.0f) : mask_(mask), at_(at), c_(std::cos(turn)), s_(std::sin(turn)) {}

    Vec2 P(float x, float y) const { return at_ + Vec2{x * c_ - y * s_, x * s_ + y * c_}; }
    void Line(std::initializer_list<Vec2> local, bool closed = false) {
        std::vector<Vec2> pts;
        for (const Vec2& v : local) pts.push_back(P(v.x, v.y));
        if (closed) pts.push_back(pts.front());
        mask_.Line(pts, kLine);
    }
    // Only the centre goes through P; the angles are passed on as they are, so `turn` does not
    // rotate the arc itself. The pens that draw arcs here have no turn.
    void Arc(float x, float y, float r, float a0, float a1) { mask_.Arc(P(x, y), r, a0, a1, kLine); }
    void Ring(float x, float y, float r) { mask_.Ring(P(x, y), r, kLine); }
    void Dot(float x, float y, float r) { mask_.Disc(P(x, y), r); }
    // y = sag * (1 - (x / half)^2), a lid of an eye or a water line.
    void Curve(float half, float sag, float dy) {
        // The ends lie at dy and the middle at dy + sag. With y pointing down, a positive sag
        // hangs and a negative one arches; `half` must not be 0.
        std::vector<Vec2> pts;
        for (int i = 0; i <= 32; ++i) {
            const float x = Mix(-half, half, i / 32.0f);
            const float u = x / half;
            pts.push_back(P(x, dy + sag * (1.0f - u * u)));
        }
        mask_.Line(pts, kLine);
    }
    void Tank() { Line({{-19, -13}, {-19, 16}, {19, 16}, {19, -13}}); }

private:
    Mask& mask_;
    Vec2 at_;
    float c_;
    float s_;
};

float Deg(float d) { return d * kPi / 180.0f; }

void AddIcon(Mask& mask, ButtonIcon icon, Vec2 at) {
    switch (icon) {
        case ButtonIcon::Food: {
            // A spoon tipped towards the lower left, three pellets falling from it.
            IconPen spoon(mask, at + Vec2{3.0f, -7.0f}, Deg(-30.0f));
            std::vector<Vec2> bowl;
            for (int i = 0; i <= 40; ++i) {
                const float a = 2.0f * kPi * i / 40.0f;
                // The last of the 41 points falls on the first and closes the bowl. It spans x
                // from -18.5 to 2.5, where the handle starts.
                bowl.push_back(spoon.P(-8.0f + 10.5f * std::cos(a), 7.0f * std::sin(a)));
            }
            mask.Line(bowl, kLine);
            spoon.Line({{2.5f, 0}, {21, 0}});
            IconPen dots(mask, at);
            dots.Dot(-12.0f, 12.0f, 2.6f);
            dots.Dot(-4.0f, 17.0f, 2.6f);
            dots.Dot(-13.0f, 21.0f, 2.6f);
            break;
        }
        case ButtonIcon::Water: {
            IconPen pen(mask, at + Vec2{0.0f, 1.0f});
            const float r = 13.0f;
            // The straight sides meet the circle as tangents. The tip at (0, -20) is 25 from the
            // centre at (0, 5), so the touching points lie acos(13 / 25), about 58.7 degrees,
            // either side of straight up. The arc runs from about -31 to 211 degrees, through the
            // bottom.
            const float spread = std::acos(r / 25.0f);
            const float a0 = -0.5f * kPi + spread;
            const float a1 = 1.5f * kPi - spread;
            pen.Arc(0.0f, 5.0f, r, a0, a1);
            const Vec2 left = Vec2{0.0f, 5.0f} + Vec2{std::cos(a1), std::sin(a1)} * r;
            const Vec2 right = Vec2{0.0f, 5.0f} + Vec2{std::cos(a0), std::sin(a0)} * r;
            pen.Line({left, {0, -20}, right});
            pen.Arc(0.0f, 5.0f, 7.0f, Deg(110.0f), Deg(165.0f));
            break;
        }
        case ButtonIcon::Picture: {
            IconPen pen(mask, at + Vec2{0.0f, 1.0f});
            pen.Line({{-21, -10}, {-8, -10}, {-5, -15}, {5, -15}, {8, -10}, {21, -10}, {21, 14}, {-21, 14}}, true);
            pen.Ring(0.0f, 2.0f, 7.5f);
            pen.Dot(14.0f, -4.0f, 2.0f);
            break;
        }
        case ButtonIcon::Pool: {
            IconPen pen(mask, at + Vec2{0.0f, 1.0f});
            pen.Tank();
            pen.Line({{-7, 3}, {7, 3}});
            pen.Line({{0, -4}, {0, 10}});
            // A sag of 0 gives a straight water line joining the tops of the walls.
            pen.Curve(19.0f, 0.0f, -13.0f);
            break;
        }
        case ButtonIcon::PoolReset: {
            IconPen pen(mask, at + Vec2{0.0f, 1.0f});
            pen.Tank();
            pen.Arc(0.0f, 3.0f, 7.5f, Deg(-70.0f), Deg(210.0f));
            // Arrow head at the open end of the circle.
            const Vec2 tip{7.5f * std::cos(Deg(-70.0f)), 3.0f + 7.5f * std::sin(Deg(-70.0f))};
            pen.Line({{tip.x - 5.5f, tip.y - 2.5f}, tip, {tip.x - 1.0f, tip.y + 5.5f}});
            break;
        }
        case ButtonIcon::Watch: {
            IconPen pen(mask, at);
            pen.Curve(21.0f, -13.0f, 0.0f);
            pen.Curve(21.0f, 13.0f, 0.0f);
            pen.Ring(0.0f, 0.0f, 6.5f);
            pen.Dot(0.0f, 0.0f, 2.6f);
            break;
        }
        case ButtonIcon::WatchEnd: {
            // A closed eye, resting.
            IconPen pen(mask, at + Vec2{0.0f, -3.0f});
            // The lashes start on the lid: its lowest point is y = 9, and at x = 10 it is 9 * (1 -
            // 0.25) = 6.75, close to 7.
            pen.Curve(20.0f, 9.0f, 0.0f);
            pen.Line({{0, 9}, {0, 15}});
            pen.Line({{-10, 7}, {-13, 12}});
            pen.Line({{10, 7}, {13, 12}});
            break;
        }
        case ButtonIcon::Menu: {
            IconPen pen(mask, at);
            pen.Line({{-16, -10}, {16, -10}});
            pen.Line({{-16, 0}, {16, 0}});
            pen.Line({{-16, 10}, {16, 10}});
            break;
        }
    }
}

}  // namespace

Canvas DrawButton(ButtonIcon icon) {
    Canvas c(kButtonSize, kButtonSize);
    const Vec2 centre{56.0f, 55.0f};
    const float radius = 50.0f;
    // The shadow reaches down to 55 + 3 + 51 = 109, inside the 112 px square. Smoothstep with
    // falling limits gives 0 at the edge and full strength from 6 px inside.
    FillShape(c, c.Bounds(), [&](Vec2 p) { return CircleDistance(p, centre + Vec2{0.0f, 3.0f}, radius + 1.0f); },
              [](Vec2, float d) { return Paint({0.02f, 0.12f, 0.16f}, 0.22f * Smoothstep(0.0f, -6.0f, d)); });
    const Rgb glass{0.86f, 0.97f, 1.0f};
    FillShape(c, c.Bounds(), [&](Vec2 p) { return CircleDistance(p, centre, radius); }, [&](Vec2 p, float) {
        const float t = Clamp01((p.y - centre.y + radius) / (2.0f * radius));
        return Paint(glass, Mix(0.36f, 0.16f, t));
    });
    const Vec2 shineAt = centre + Vec2{0.0f, -26.0f};
    FillShape(c, c.Bounds(), [&](Vec2 p) { return EllipseDistance(p, shineAt, {33.0f, 16.0f}); }, [&](Vec2 p, float d) {
        const float fade = Clamp01((shineAt.y + 16.0f - p.y) / 32.0f);
        return Paint({1.0f, 1.0f, 1.0f}, 0.20f * fade * Smoothstep(0.0f, -4.0f, d));
    });
    Mask rim(kButtonSize, kButtonSize);
    rim.Ring(centre, radius - 1.0f, 1.1f);
    rim.Paint(c, [&](Vec2 p, float) {
        const float t = Clamp01((p.y - centre.y + radius) / (2.0f * radius));
        return Paint({1.0f, 1.0f, 1.0f}, Mix(0.8f, 0.35f, t));
    });

    // The icon's shadow has its own mask because it differs in place and colour, and it is painted
    // first so that the lines lie over it.
    Mask shadow(kButtonSize, kButtonSize);
    AddIcon(shadow, icon, centre + Vec2{0.0f, 1.5f});
    shadow.Paint(c, Paint({0.02f, 0.16f, 0.2f}, 0.28f));
    Mask lines(kButtonSize, kButtonSize);
    AddIcon(lines, icon, centre);
    lines.Paint(c, Paint({1.0f, 1.0f, 1.0f}, 0.96f));
    return c;
}

}  // namespace art
