// Signed distances of the simple shapes the pictures are made of (pixels, negative inside).
#pragma once

#include <vector>

#include "Geometry.h"

namespace art {

float CircleDistance(Vec2 p, Vec2 centre, float radius);
// Approximate but smooth and exact on the axes; good enough for anti-aliasing.
float EllipseDistance(Vec2 p, Vec2 centre, Vec2 radii);
float RoundedBoxDistance(Vec2 p, Vec2 centre, Vec2 half, float radius);
// Distance to a segment and where along it the nearest point lies (0 at a, 1 at b).
float SegmentDistance(Vec2 p, Vec2 a, Vec2 b, float* along = nullptr);

// A closed outline; inside by the even-odd rule.
class Polygon {
public:
    explicit Polygon(std::vector<Vec2> points);
    float Distance(Vec2 p) const;
    Box Bounds(float pad) const { return Box::Around(lo_, hi_, pad); }
    const std::vector<Vec2>& Points() const { return points_; }

private:
    std::vector<Vec2> points_;
    Vec2 lo_;
    Vec2 hi_;
};

}  // namespace art
