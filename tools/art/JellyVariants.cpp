#include "JellyVariants.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Jellyfish.h"

namespace art {
namespace {

// The centred box every frame's drawing lies in, in 256 px units (x 34..222, y 10..246).
constexpr int kCropWidth = 188;
constexpr int kCropHeight = 236;

// A separable box blur of the alpha channel, run twice: close enough to a gaussian for a halo.
std::vector<float> BlurredAlpha(const Canvas& c, int radius) {
    const int w = c.Width(), h = c.Height();
    std::vector<float> a(static_cast<size_t>(w) * h), tmp(a.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) a[static_cast<size_t>(y) * w + x] = c.At(x, y).a;
    const float norm = 1.0f / static_cast<float>(2 * radius + 1);
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float s = 0.0f;
                for (int k = -radius; k <= radius; ++k) s += a[static_cast<size_t>(y) * w + std::clamp(x + k, 0, w - 1)];
                tmp[static_cast<size_t>(y) * w + x] = s * norm;
            }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float s = 0.0f;
                for (int k = -radius; k <= radius; ++k) s += tmp[static_cast<size_t>(std::clamp(y + k, 0, h - 1)) * w + x];
                a[static_cast<size_t>(y) * w + x] = s * norm;
            }
    }
    return a;
}

}  // namespace

Canvas DrawJellyVariant(int frame, int size) {
    const float scale = static_cast<float>(size) / kJellySize;
    if (size > kJellySize) {
        const int w = kCropWidth * size / kJellySize, h = kCropHeight * size / kJellySize;
        Canvas c(w, h);
        DrawJellyfish(c, static_cast<float>(frame), {{w / 2.0f, (h - size) / 2.0f}, scale});
        return c;
    }
    Canvas jelly(size, size);
    DrawJellyfish(jelly, static_cast<float>(frame), {{size / 2.0f, 0.0f}, scale});
    // The halo: a pale light under the creature, stronger the smaller it is drawn.
    const int radius = std::max(3, size / 16);
    const float strength = size <= 64 ? 0.8f : 0.4f;
    const std::vector<float> halo = BlurredAlpha(jelly, radius);
    Canvas c(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float a = std::min(1.0f, halo[static_cast<size_t>(y) * size + x] * 2.2f) * strength;
            c.At(x, y) = Paint({0.86f, 0.9f, 1.0f}, a);
        }
    c.Draw(jelly, 0, 0);
    return c;
}

}  // namespace art
