/*
 * Turns a canvas of premultiplied float colour into an 8-bit PNG file. WritePng converts the
 * pixels first and notes whether they are all opaque, then opens the file, lets Encode run libpng
 * over the bytes, and closes the file by hand to catch late write errors. A failure to open,
 * encode or close returns false with a message in *error, which must not be null.
 */
#include "PngFile.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <vector>

#include "Noise.h"

namespace art {
namespace {

// The offset is in steps of one 8-bit level: 100.3 with offsets spread over -0.5 to 0.5 becomes
// 101 about three times in ten and 100 otherwise. The last clamp matters at full white, where the
// largest offset rounds up to 256.
std::uint8_t Quantise(float v, float offset) {
    const float q = std::floor(Clamp01(v) * 255.0f + 0.5f + offset);
    return static_cast<std::uint8_t>(std::clamp(q, 0.0f, 255.0f));
}

struct FileCloser {
    std::FILE* f;
    ~FileCloser() {
        if (f) std::fclose(f);
    }
    // A full disk may only show when the last bytes are flushed.
    bool Close() {
        const bool ok = std::fclose(f) == 0;
        // Cleared so the destructor, which covers the early returns, does not close the file
        // again.
        f = nullptr;
        return ok;
    }
};

struct Pixels {
    int width;
    int height;
    bool opaque;
    const std::uint8_t* rgba;
};

// Kept apart so nothing here is changed after libpng's setjmp.
bool Encode(std::FILE* file, const Pixels& pixels) {
    // Allocated before libpng may jump back here, so no destructor is skipped.
    std::vector<std::uint8_t> row(size_t(pixels.width) * 4);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Null also when png itself could not be made, so one test covers both.
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // libpng reports errors by jumping back here, so a failure in the calls below lands in this
    // branch.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, static_cast<png_uint_32>(pixels.width), static_cast<png_uint_32>(pixels.height), 8,
                 pixels.opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < pixels.height; ++y) {
        const std::uint8_t* src = pixels.rgba + size_t(y) * pixels.width * 4;
        if (pixels.opaque) {
            for (int x = 0; x < pixels.width; ++x)
                for (int c = 0; c < 3; ++c) row[size_t(x) * 3 + c] = src[size_t(x) * 4 + c];
        } else {
            std::copy(src, src + size_t(pixels.width) * 4, row.begin());
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool WritePng(const std::string& path, const Canvas& canvas, const PngOptions& options, std::string* error) {
    const int w = canvas.Width();
    const int h = canvas.Height();
    bool opaque = true;
    std::vector<std::uint8_t> rgba(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Rgba p = canvas.At(x, y);
            const float a = Clamp01(p.a);
            // PNG stores colour not multiplied by alpha: red 0.25 at alpha 0.5 is written as 0.5,
            // level 128.
            const float inv = a > 0.0f ? 1.0f / a : 0.0f;
            float off[3] = {0.0f, 0.0f, 0.0f};
            if (options.dither) {
                for (std::uint32_t c = 0; c < 3; ++c) off[c] = HashUnit(x, y, options.ditherSeed + c) - 0.5f;
            }
            std::uint8_t* o = &rgba[(size_t(y) * w + x) * 4];
            // Alpha gets no dither, so an opaque canvas stays at 255 throughout and can be written
            // as RGB.
            o[3] = Quantise(a, 0.0f);
            if (o[3] == 0) {
                o[0] = o[1] = o[2] = 0;
            } else {
                o[0] = Quantise(p.r * inv, off[0]);
                o[1] = Quantise(p.g * inv, off[1]);
                o[2] = Quantise(p.b * inv, off[2]);
            }
            opaque = opaque && o[3] == 255;
        }
    }

    FileCloser file{std::fopen(path.c_str(), "wb")};
    if (!file.f) {
        *error = "cannot open " + path + " for writing";
        return false;
    }
    const Pixels pixels{w, h, opaque, rgba.data()};
    if (!Encode(file.f, pixels)) {
        *error = "libpng failed writing " + path;
        return false;
    }
    if (!file.Close()) {
        *error = "cannot finish writing " + path;
        return false;
    }
    return true;
}

}  // namespace art
