// Small value types shared by the engine and the game.
#pragma once
#include <cmath>

namespace pelluvia {

// Holds coordinates and colours as plain copyable values; the vector arithmetic works component by
// component and returns a new value.
struct Vec2 {
  float x = 0, y = 0;
  Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  Vec2 operator*(float s) const { return {x * s, y * s}; }
  float Length() const { return std::sqrt(x * x + y * y); }
  // Compares floats exactly, without tolerance, so a NaN component makes a vector unequal even to
  // itself.
  bool operator==(const Vec2&) const = default;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  Vec2 xy() const { return {x, y}; }
  bool operator==(const Vec3&) const = default;
};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

// `t` is not clamped: from 2 to 4, 0.25 gives 2.5 but 1.5 overshoots to 5.
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace pelluvia
