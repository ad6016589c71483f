/*
 * Blends premultiplied paint into a canvas, one pixel at a time or as a whole picture, with Draw
 * going through Put.
 */
#include "Canvas.h"

namespace art {

// x and y must lie inside the canvas, since At does no bounds check; Draw skips outside pixels
// before calling this.
void Canvas::Put(int x, int y, Rgba src, Blend blend) {
    Rgba& d = At(x, y);
    if (blend == Blend::Over) {
        const float k = 1.0f - src.a;
        d = {src.r + d.r * k, src.g + d.g * k, src.b + d.b * k, src.a + d.a * k};
    } else {
        d = {d.r + src.r, d.g + src.g, d.b + src.b, d.a + src.a * (1.0f - d.a)};
    }
}

void Canvas::Draw(const Canvas& src, int dx, int dy, float opacity) {
    for (int y = 0; y < src.Height(); ++y) {
        const int ty = y + dy;
        if (ty < 0 || ty >= height_) continue;
        for (int x = 0; x < src.Width(); ++x) {
            const int tx = x + dx;
            if (tx < 0 || tx >= width_) continue;
            Put(tx, ty, src.At(x, y) * opacity, Blend::Over);
        }
    }
}

void Canvas::Fill(Rgba c) {
    for (Rgba& p : px_) p = c;
}

}  // namespace art
