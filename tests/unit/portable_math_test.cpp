// The game's own float trigonometry (PortableMath.cpp), which replaces the C library's in its
// programs so that the browser build swims as the desktop does: C's special values, and results
// within one unit in the last place of a long double reference everywhere, huge arguments too.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

extern "C" {
float sinf(float);
float cosf(float);
void sincosf(float, float*, float*);
float acosf(float);
float atan2f(float, float);
}

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
const float kPi = static_cast<float>(M_PI);

uint32_t Bits(float x) {
  uint32_t u;
  std::memcpy(&u, &x, sizeof u);
  return u;
}

// Distance in representable floats (0: the same float, signed zeros apart).
int64_t Ulps(float a, float b) {
  auto key = [](float x) {
    const int64_t u = Bits(x);
    return u & 0x80000000 ? -(u & 0x7FFFFFFF) : u;
  };
  return std::llabs(key(a) - key(b));
}

bool SameFloat(float a, float b) { return (std::isnan(a) && std::isnan(b)) || Bits(a) == Bits(b); }

TEST(PortableMath, SpecialValuesAreCs) {
  struct Case {
    const char* what;
    float got, want;
  } cases[] = {
      {"sin(+0)", sinf(0.0f), 0.0f},          {"sin(-0)", sinf(-0.0f), -0.0f},
      {"cos(0)", cosf(0.0f), 1.0f},           {"sin(inf)", sinf(kInf), kNan},
      {"cos(-inf)", cosf(-kInf), kNan},       {"sin(nan)", sinf(kNan), kNan},
      {"acos(1)", acosf(1.0f), 0.0f},         {"acos(-1)", acosf(-1.0f), kPi},
      {"acos(0)", acosf(0.0f), kPi / 2},      {"acos(1.5)", acosf(1.5f), kNan},
      {"acos(nan)", acosf(kNan), kNan},       {"atan2(+0, +0)", atan2f(0.0f, 0.0f), 0.0f},
      {"atan2(-0, +0)", atan2f(-0.0f, 0.0f), -0.0f}, {"atan2(+0, -0)", atan2f(0.0f, -0.0f), kPi},
      {"atan2(-0, -1)", atan2f(-0.0f, -1.0f), -kPi}, {"atan2(1, 0)", atan2f(1.0f, 0.0f), kPi / 2},
      {"atan2(-1, -0)", atan2f(-1.0f, -0.0f), -kPi / 2}, {"atan2(inf, inf)", atan2f(kInf, kInf), kPi / 4},
      {"atan2(-inf, -inf)", atan2f(-kInf, -kInf), -3 * kPi / 4}, {"atan2(1, -inf)", atan2f(1.0f, -kInf), kPi},
      {"atan2(-1, inf)", atan2f(-1.0f, kInf), -0.0f}, {"atan2(nan, 1)", atan2f(kNan, 1.0f), kNan},
  };
  for (const Case& c : cases) EXPECT_TRUE(SameFloat(c.got, c.want)) << c.what << " = " << c.got << ", want " << c.want;
}

TEST(PortableMath, WithinOneUlpOfALongDoubleReference) {
  uint32_t seed = 12345;
  auto uniform = [&](float lo, float hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(seed >> 8) / 16777216.0f;
  };
  for (int i = 0; i < 200000; ++i) {
    // Angles as the game turns, far ones as a body spinning for years, and every exponent.
    const float x = i % 4 == 0   ? uniform(-7.0f, 7.0f)
                    : i % 4 == 1 ? uniform(-1e6f, 1e6f)
                    : i % 4 == 2 ? std::ldexp(uniform(-1.0f, 1.0f), static_cast<int>(seed % 128))
                                 : uniform(-1e30f, 1e30f);
    const float y = uniform(-1.0f, 1.0f), a = uniform(-8.0f, 8.0f), b = uniform(-8.0f, 8.0f);
    float s, c;
    sincosf(x, &s, &c);
    ASSERT_TRUE(SameFloat(s, sinf(x)) && SameFloat(c, cosf(x))) << x;
    const int64_t ulps[4] = {Ulps(sinf(x), static_cast<float>(std::sin(static_cast<long double>(x)))),
                             Ulps(cosf(x), static_cast<float>(std::cos(static_cast<long double>(x)))),
                             Ulps(acosf(y), static_cast<float>(std::acos(static_cast<long double>(y)))),
                             Ulps(atan2f(a, b), static_cast<float>(std::atan2(static_cast<long double>(a),
                                                                              static_cast<long double>(b))))};
    const char* names[4] = {"sin", "cos", "acos", "atan2"};
    for (int k = 0; k < 4; ++k)
      ASSERT_LE(ulps[k], 1) << names[k] << " at x=" << x << " y=" << y << " a=" << a << " b=" << b;
  }
}

}  // namespace
