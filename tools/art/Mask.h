// Line work gathered into one coverage mask before it is painted, so where strokes of one
// drawing overlap or join they do not darken twice. Each pixel also keeps a tone (0..1) from the
// stroke that covers it most, which the shader turns into colour (e.g. fading along a tentacle).
#pragma once

#include <vector>

#include "Canvas.h"
#include "Geometry.h"

namespace art {

struct StrokePoint {
    Vec2 at;
    float radius = 1.0f;  // half the line width
    float tone = 1.0f;
};

class Mask {
public:
    Mask(int width, int height) : width_(width), height_(height), cov_(size_t(width) * height), tone_(cov_.size()) {}

    void Line(const std::vector<StrokePoint>& points);
    void Line(const std::vector<Vec2>& points, float radius, float tone = 1.0f);
    void Ring(Vec2 centre, float radius, float halfWidth, float tone = 1.0f);
    // Arc from angle a0 to a1 (radians, y down so positive turns clockwise on screen).
    void Arc(Vec2 centre, float radius, float a0, float a1, float halfWidth, float tone = 1.0f);
    void Disc(Vec2 centre, float radius, float tone = 1.0f);

    template <class Shader>
    void Paint(Canvas& canvas, Shader&& shader, Blend blend = Blend::Over) const {
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                const size_t i = size_t(y) * width_ + x;
                if (cov_[i] <= 0.0f) continue;
                canvas.Put(x, y, shader(Vec2{x + 0.5f, y + 0.5f}, tone_[i]) * cov_[i], blend);
            }
        }
    }
    void Paint(Canvas& canvas, Rgba colour, Blend blend = Blend::Over) const {
        Paint(canvas, [colour](Vec2, float) { return colour; }, blend);
    }

private:
    void Keep(int x, int y, float cov, float tone);
    void Segment(const StrokePoint& a, const StrokePoint& b);

    int width_;
    int height_;
    std::vector<float> cov_;
    std::vector<float> tone_;
};

}  // namespace art
