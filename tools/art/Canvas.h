// A floating point picture with premultiplied alpha and the two ways we put paint on it.
#pragma once

#include <vector>

#include "Color.h"
#include "Geometry.h"

namespace art {

enum class Blend {
    Over,  // ordinary translucent paint
    Add,   // light: adds colour, alpha grows like Over
};

class Canvas {
public:
    Canvas(int width, int height) : width_(width), height_(height), px_(static_cast<size_t>(width) * height) {}

    int Width() const { return width_; }
    int Height() const { return height_; }
    Box Bounds() const { return {0, 0, width_, height_}; }

    Rgba& At(int x, int y) { return px_[static_cast<size_t>(y) * width_ + x]; }
    const Rgba& At(int x, int y) const { return px_[static_cast<size_t>(y) * width_ + x]; }

    void Put(int x, int y, Rgba src, Blend blend);
    // Composites another canvas with its top-left corner at (dx, dy).
    void Draw(const Canvas& src, int dx, int dy, float opacity = 1.0f);
    void Fill(Rgba c);

private:
    int width_;
    int height_;
    std::vector<Rgba> px_;
};

}  // namespace art
