// Anti-aliased filling by signed distance: a shape is a function giving the distance in pixels
// from a point to its edge (negative inside); the shader gives the paint at that point.
#pragma once

#include "Canvas.h"
#include "Geometry.h"

namespace art {

// Coverage of a pixel by a shape whose edge is d pixels away (a one pixel wide box filter).
inline float Coverage(float d) { return Clamp01(0.5f - d); }

template <class Shape, class Shader>
void FillShape(Canvas& canvas, Box box, Shape&& shape, Shader&& shader, Blend blend = Blend::Over) {
    const Box b = box.Clip(canvas.Width(), canvas.Height());
    for (int y = b.y0; y < b.y1; ++y) {
        for (int x = b.x0; x < b.x1; ++x) {
            const Vec2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
            const float d = shape(p);
            const float cov = Coverage(d);
            if (cov <= 0.0f) continue;
            const Rgba c = shader(p, d);
            canvas.Put(x, y, c * cov, blend);
        }
    }
}

// Paint that covers the whole box, e.g. a gradient or a soft glow whose shader fades to nothing.
template <class Shader>
void FillBox(Canvas& canvas, Box box, Shader&& shader, Blend blend = Blend::Over) {
    FillShape(canvas, box, [](Vec2) { return -1.0f; }, [&](Vec2 p, float) { return shader(p); }, blend);
}

}  // namespace art
