/*
 * Turns a frame into PNG bytes through libpng, writing to memory instead of a file. Append
 * receives the output piece by piece, while OnError stores the message and jumps back into
 * EncodePng, which frees the libpng structs and returns the text.
 */
#include "platform/PngEncode.h"

#include <png.h>

#include <csetjmp>

namespace pelluvia {

namespace {
void Append(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
void Flush(png_structp) {}
void OnError(png_structp png, png_const_charp message) {
  *static_cast<std::string*>(png_get_error_ptr(png)) = message ? message : "libpng error";
  // libpng doesn't allow an error handler to return, so control must leave by the jump.
  png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}
}  // namespace

std::string EncodePng(const FramePixels& pixels, std::vector<unsigned char>& png) {
  // Guards the row loop below: a 540 x 960 frame needs at least 518400 values.
  if (pixels.width <= 0 || pixels.height <= 0 ||
      pixels.xrgb.size() < static_cast<size_t>(pixels.width) * static_cast<size_t>(pixels.height))
    return "no pixels to encode";
  std::string error;
  png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnError, OnWarning);
  if (!p) return "cannot start libpng";
  png_infop info = png_create_info_struct(p);
  if (!info) {
    png_destroy_write_struct(&p, nullptr);
    return "cannot start libpng";
  }
  png.clear();
  png.reserve(static_cast<size_t>(pixels.width) * static_cast<size_t>(pixels.height));
  // Errors raised by the calls below land here; `png` may then hold part of a file.
  if (setjmp(png_jmpbuf(p))) {
    png_destroy_write_struct(&p, &info);
    return error.empty() ? "PNG encoding failed" : error;
  }
  png_set_write_fn(p, &png, Append, Flush);
  png_set_IHDR(p, info, static_cast<png_uint_32>(pixels.width), static_cast<png_uint_32>(pixels.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // A quick compression: the picture is shared at once, and the encoding runs while the game plays.
  png_set_compression_level(p, 3);
  png_write_info(p, info);
  // 0x00RRGGBB in memory is B, G, R, unused: libpng takes it as BGR with a filler after.
  png_set_bgr(p);
  // Set after the header is written, so the file stays plain RGB and the fourth byte is dropped
  // from each pixel.
  png_set_filler(p, 0, PNG_FILLER_AFTER);
  for (int y = 0; y < pixels.height; ++y) {
    // The cast only satisfies libpng's parameter type: it transforms its own copy of the row.
    auto* row = reinterpret_cast<png_bytep>(const_cast<uint32_t*>(pixels.xrgb.data()) +
                                            static_cast<size_t>(y) * static_cast<size_t>(pixels.width));
    png_write_row(p, row);
  }
  png_write_end(p, info);
  png_destroy_write_struct(&p, &info);
  return "";
}

}  // namespace pelluvia
