// Colours: straight RGB for design, premultiplied RGBA for compositing.
#pragma once

#include <cstdint>

#include "Geometry.h"

namespace art {

struct Rgb {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
};

// Premultiplied: r, g, b are already scaled by a.
struct Rgba {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};

inline Rgb Hex(std::uint32_t v) {
    return {static_cast<float>((v >> 16) & 0xff) / 255.0f, static_cast<float>((v >> 8) & 0xff) / 255.0f,
            static_cast<float>(v & 0xff) / 255.0f};
}
inline Rgb Mix(Rgb a, Rgb b, float t) { return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t)}; }
inline Rgb operator*(Rgb c, float s) { return {c.r * s, c.g * s, c.b * s}; }
inline Rgba Paint(Rgb c, float alpha) { return {c.r * alpha, c.g * alpha, c.b * alpha, alpha}; }
inline Rgba operator*(Rgba c, float s) { return {c.r * s, c.g * s, c.b * s, c.a * s}; }

}  // namespace art
