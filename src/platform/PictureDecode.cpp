#include "platform/PictureDecode.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace pelluvia {
namespace {

uint32_t Be32(const unsigned char* p) { return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]; }
int Be16(const unsigned char* p) { return (p[0] << 8) | p[1]; }

bool PngSize(const unsigned char* p, size_t n, int& w, int& h) {
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (n < 24 || std::memcmp(p, kSignature, 8) != 0 || std::memcmp(p + 12, "IHDR", 4) != 0) return false;
  uint32_t width = Be32(p + 16), height = Be32(p + 20);
  if (width > 0x7FFFFFFF || height > 0x7FFFFFFF) return false;
  w = static_cast<int>(width);
  h = static_cast<int>(height);
  return true;
}

// Walks the JPEG segments up to the first start-of-frame, which holds the size.
bool JpegSize(const unsigned char* p, size_t n, int& w, int& h) {
  if (n < 4 || p[0] != 0xFF || p[1] != 0xD8) return false;
  size_t i = 2;
  while (i + 4 <= n) {
    if (p[i] != 0xFF) return false;
    unsigned char marker = p[i + 1];
    if (marker == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length follows
      i += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return false;  // image data before any frame header
    int length = Be16(p + i + 2);
    if (length < 2) return false;
    bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (sof) {
      if (i + 9 > n || length < 7) return false;
      h = Be16(p + i + 5);
      w = Be16(p + i + 7);
      return true;
    }
    i += 2 + static_cast<size_t>(length);
  }
  return false;
}

}  // namespace

bool ReadPictureSize(std::string_view bytes, int& width, int& height) {
  auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  return PngSize(p, bytes.size(), width, height) || JpegSize(p, bytes.size(), width, height);
}

std::shared_ptr<const Picture> DecodePicture(std::string_view bytes) {
  int w = 0, h = 0;
  if (!ReadPictureSize(bytes, w, h) || w <= 0 || h <= 0 || w > kMaxPictureSide || h > kMaxPictureSide)
    return nullptr;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return nullptr;
  SDL_Surface* decoded = IMG_Load_RW(rw, 1);
  if (!decoded) return nullptr;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(decoded);
  if (!rgba) return nullptr;
  auto picture = std::make_shared<Picture>();
  picture->width = rgba->w;
  picture->height = rgba->h;
  picture->rgba.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
  SDL_LockSurface(rgba);
  for (int y = 0; y < rgba->h; ++y)
    std::memcpy(picture->rgba.data() + static_cast<size_t>(y) * rgba->w * 4,
                static_cast<const unsigned char*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                static_cast<size_t>(rgba->w) * 4);
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return picture;
}

}  // namespace pelluvia
