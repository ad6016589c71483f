/*
 * Rasterises lines, rings, arcs and discs into the mask's coverage and tone arrays by measuring
 * each pixel centre's distance to the shape within a clipped box. Polylines and arcs are broken
 * into segments, and every write ends in Keep, where the strongest stroke wins. No canvas is
 * touched until Paint reads the arrays, so the order of strokes matters only for ties.
 */
#include "Mask.h"

#include <algorithm>
#include <cmath>

#include "Shapes.h"

namespace art {
namespace {

// Lines thinner than a pixel keep their weight by fading instead of vanishing.
float LineCoverage(float d, float radius) {
    // Both branches agree at radius 0.5. Below it the footprint stays a pixel each way and only
    // the weight falls: radius 0.25 peaks at 0.5.
    if (radius >= 0.5f) return Clamp01(radius + 0.5f - d);
    return 2.0f * radius * Clamp01(1.0f - d);
}

}  // namespace

void Mask::Keep(int x, int y, float cov, float tone) {
    const size_t i = size_t(y) * width_ + x;
    // Strictly greater, so on a tie the earlier stroke keeps its tone.
    if (cov > cov_[i]) {
        cov_[i] = cov;
        tone_[i] = tone;
    }
}

void Mask::Segment(const StrokePoint& a, const StrokePoint& b) {
    const float pad = std::max(a.radius, b.radius) + 2.0f;
    const Vec2 lo{std::min(a.at.x, b.at.x), std::min(a.at.y, b.at.y)};
    const Vec2 hi{std::max(a.at.x, b.at.x), std::max(a.at.y, b.at.y)};
    const Box box = Box::Around(lo, hi, pad).Clip(width_, height_);
    for (int y = box.y0; y < box.y1; ++y) {
        for (int x = box.x0; x < box.x1; ++x) {
            const Vec2 p{x + 0.5f, y + 0.5f};
            float t = 0.0f;
            const float d = SegmentDistance(p, a.at, b.at, &t);
            const float cov = LineCoverage(d, Mix(a.radius, b.radius, t));
            if (cov > 0.0f) Keep(x, y, cov, Mix(a.tone, b.tone, t));
        }
    }
}

void Mask::Line(const std::vector<StrokePoint>& points) {
    // A lone point has no neighbour to pair with, so it serves as both ends; an empty list draws
    // nothing.
    if (points.size() == 1) Segment(points[0], points[0]);
    for (size_t i = 1; i < points.size(); ++i) Segment(points[i - 1], points[i]);
}

void Mask::Line(const std::vector<Vec2>& points, float radius, float tone) {
    std::vector<StrokePoint> s;
    s.reserve(points.size());
    for (const Vec2& p : points) s.push_back({p, radius, tone});
    Line(s);
}

void Mask::Ring(Vec2 centre, float radius, float halfWidth, float tone) {
    const Box box = Box::Around(centre, centre, radius + halfWidth + 2.0f).Clip(width_, height_);
    for (int y = box.y0; y < box.y1; ++y) {
        for (int x = box.x0; x < box.x1; ++x) {
            const float d = std::fabs(CircleDistance({x + 0.5f, y + 0.5f}, centre, radius));
            const float cov = LineCoverage(d, halfWidth);
            if (cov > 0.0f) Keep(x, y, cov, tone);
        }
    }
}

void Mask::Arc(Vec2 centre, float radius, float a0, float a1, float halfWidth, float tone) {
    // Chords of about 2 px, with at least 8 for small arcs: half a turn at radius 40 takes 62
    // steps.
    const int steps = std::max(8, static_cast<int>(std::fabs(a1 - a0) * radius / 2.0f));
    std::vector<Vec2> pts;
    for (int i = 0; i <= steps; ++i) {
        const float a = Mix(a0, a1, static_cast<float>(i) / steps);
        pts.push_back(centre + Vec2{std::cos(a), std::sin(a)} * radius);
    }
    Line(pts, halfWidth, tone);
}

void Mask::Disc(Vec2 centre, float radius, float tone) {
    const Box box = Box::Around(centre, centre, radius + 2.0f).Clip(width_, height_);
    for (int y = box.y0; y < box.y1; ++y) {
        for (int x = box.x0; x < box.x1; ++x) {
            const float cov = Clamp01(0.5f - CircleDistance({x + 0.5f, y + 0.5f}, centre, radius));
            if (cov > 0.0f) Keep(x, y, cov, tone);
        }
    }
}

}  // namespace art
