// Plain 2D points and boxes in pixel space (x right, y down, pixel centres at +0.5).
#pragma once

#include <algorithm>
#include <cmath>

namespace art {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;
};

inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
inline float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline float Length(Vec2 a) { return std::sqrt(Dot(a, a)); }
inline Vec2 Lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }

inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline float Mix(float a, float b, float t) { return a + (b - a) * t; }
inline float Smoothstep(float e0, float e1, float v) {
    const float t = Clamp01((v - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}

constexpr float kPi = 3.14159265358979f;

// Integer pixel rectangle, half open: [x0, x1) x [y0, y1).
struct Box {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;

    static Box Around(Vec2 lo, Vec2 hi, float pad) {
        return {static_cast<int>(std::floor(lo.x - pad)), static_cast<int>(std::floor(lo.y - pad)),
                static_cast<int>(std::ceil(hi.x + pad)) + 1, static_cast<int>(std::ceil(hi.y + pad)) + 1};
    }
    Box Clip(int w, int h) const {
        return {std::max(x0, 0), std::max(y0, 0), std::min(x1, w), std::min(y1, h)};
    }
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
};

// Where a picture drawn in its own units lands on a canvas: point = origin + local * scale.
struct Placement {
    Vec2 origin;
    float scale = 1.0f;

    Vec2 operator()(Vec2 local) const { return origin + local * scale; }
    float Len(float local) const { return local * scale; }
};

}  // namespace art
