/*
 * Measures how far a point lies from an outline, in pixels. The free functions work from a formula
 * for one shape, while the polygon combines them: it takes the smallest segment distance over its
 * edges and gets the sign by counting edge crossings. Only the polygon holds state, its points and
 * their extent, both set once on construction.
 */
#include "Shapes.h"

#include <algorithm>
#include <cmath>

namespace art {

float CircleDistance(Vec2 p, Vec2 centre, float radius) { return Length(p - centre) - radius; }

float EllipseDistance(Vec2 p, Vec2 centre, Vec2 radii) {
    const Vec2 q = p - centre;
    const float k0 = std::sqrt((q.x / radii.x) * (q.x / radii.x) + (q.y / radii.y) * (q.y / radii.y));
    const float gx = q.x / (radii.x * radii.x);
    const float gy = q.y / (radii.y * radii.y);
    const float k1 = std::sqrt(gx * gx + gy * gy);
    // At the centre k0 and k1 are both zero and the quotient below would be 0/0, so the depth to
    // the nearer edge is returned directly.
    if (k1 < 1e-6f) return -std::min(radii.x, radii.y);
    return k0 * (k0 - 1.0f) / k1;
}

float RoundedBoxDistance(Vec2 p, Vec2 centre, Vec2 half, float radius) {
    // With half 10 and radius 3, a point 12 to the right of the centre gives qx = 5 and qy = -7,
    // so the result is 5 + 0 - 3 = 2.
    const float qx = std::fabs(p.x - centre.x) - half.x + radius;
    const float qy = std::fabs(p.y - centre.y) - half.y + radius;
    const float ox = std::max(qx, 0.0f);
    const float oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

float SegmentDistance(Vec2 p, Vec2 a, Vec2 b, float* along) {
    const Vec2 ab = b - a;
    const float len2 = Dot(ab, ab);
    const float t = len2 > 0.0f ? Clamp01(Dot(p - a, ab) / len2) : 0.0f;
    if (along) *along = t;
    return Length(p - (a + ab * t));
}

Polygon::Polygon(std::vector<Vec2> points) : points_(std::move(points)) {
    lo_ = hi_ = points_.empty() ? Vec2{} : points_.front();
    for (const Vec2& v : points_) {
        lo_ = {std::min(lo_.x, v.x), std::min(lo_.y, v.y)};
        hi_ = {std::max(hi_.x, v.x), std::max(hi_.y, v.y)};
    }
}

float Polygon::Distance(Vec2 p) const {
    float best = 1e30f;
    bool inside = false;
    const size_t n = points_.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const Vec2 a = points_[j];
        const Vec2 b = points_[i];
        best = std::min(best, SegmentDistance(p, a, b));
        // The comparison counts a corner level with p for one end only, and it skips horizontal
        // edges, whose height would make the division one by zero.
        if ((b.y > p.y) != (a.y > p.y) && p.x < (a.x - b.x) * (p.y - b.y) / (a.y - b.y) + b.x) inside = !inside;
    }
    return inside ? -best : best;
}

}  // namespace art
