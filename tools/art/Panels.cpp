/*
 * Draws the interface's cards and pills, all through RoundedCard, which shades one rounded box by
 * its signed distance; the four functions differ only in size, radius, colours and edge.
 */
#include "Field.h"
#include "Shapes.h"
#include "Sprites.h"

namespace art {
namespace {

Canvas RoundedCard(int w, int h, float radius, Rgb fill, float fillAlpha, Rgb edge, float edgeAlpha, float edgeWidth) {
    Canvas c(w, h);
    const Vec2 centre{w / 2.0f, h / 2.0f};
    const Vec2 half{w / 2.0f - 1.0f, h / 2.0f - 1.0f};
    const auto shape = [&](Vec2 p) { return RoundedBoxDistance(p, centre, half, radius); };
    FillShape(c, c.Bounds(), shape, [&](Vec2 p, float d) {
        // A touch lighter at the top, like a sheet lit from above.
        const float t = p.y / static_cast<float>(h);
        const Rgb body = Mix(fill, fill * 0.975f, t);
        // Distance is negative inside, so with edgeWidth 1 the edge colour is full down to 0.5 px
        // in and gone at 1.5 px.
        const float onEdge = Clamp01(edgeWidth + 0.5f + d);
        const Rgba inner = Paint(body, fillAlpha);
        const Rgba line = Paint(edge, edgeAlpha);
        return Rgba{Mix(inner.r, line.r, onEdge), Mix(inner.g, line.g, onEdge), Mix(inner.b, line.b, onEdge),
                    Mix(inner.a, line.a, onEdge)};
    });
    return c;
}

}  // namespace

Canvas DrawPanel() {
    return RoundedCard(96, 96, 24.0f, Hex(0xFAF7F2), 0.97f, Hex(0xD9D2CB), 1.0f, 1.0f);
}

Canvas DrawRow() {
    return RoundedCard(96, 64, 20.0f, Hex(0xEFEBF3), 1.0f, Hex(0xDCD5E3), 1.0f, 1.0f);
}

Canvas DrawPillFilled() {
    return RoundedCard(96, 64, 30.0f, Hex(0x3F8E9B), 1.0f, Hex(0x36808C), 1.0f, 1.0f);
}

// With a fill alpha of 0 only the edge line is painted, so what lies behind shows through the
// middle.
Canvas DrawPillOutlined() {
    return RoundedCard(96, 64, 30.0f, Hex(0xFAF7F2), 0.0f, Hex(0x3F8E9B), 1.0f, 2.5f);
}

}  // namespace art
