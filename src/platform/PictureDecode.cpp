#include "platform/PictureDecode.h"

#include <SDL.h>
#include <SDL_image.h>

#include <array>
#include <cstdint>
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

uint32_t Crc32(const unsigned char* p, size_t n) {
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Every chunk lies inside the file with a matching checksum, up to IEND. The image library reads
// past the end of a cut-off file without noticing and can then spin for seconds on a tiny input.
bool PngChunksWhole(const unsigned char* p, size_t n) {
  size_t i = 8;
  while (i + 12 <= n) {
    uint32_t length = Be32(p + i);
    if (length > n - i - 12) return false;
    if (Crc32(p + i + 4, length + 4) != Be32(p + i + 8 + length)) return false;
    if (std::memcmp(p + i + 4, "IEND", 4) == 0) return true;
    i += 12 + length;
  }
  return false;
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

enum class Format { None, Png, Jpeg };

Format Sniff(std::string_view bytes, int& w, int& h) {
  auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  if (PngSize(p, bytes.size(), w, h)) return PngChunksWhole(p, bytes.size()) ? Format::Png : Format::None;
  if (JpegSize(p, bytes.size(), w, h)) return Format::Jpeg;
  return Format::None;
}

}  // namespace

bool ReadPictureSize(std::string_view bytes, int& width, int& height) {
  return Sniff(bytes, width, height) != Format::None;
}

std::shared_ptr<const Picture> DecodePicture(std::string_view bytes) {
  int w = 0, h = 0;
  Format format = Sniff(bytes, w, h);
  if (format == Format::None || w <= 0 || h <= 0 || w > kMaxPictureSide || h > kMaxPictureSide) return nullptr;
  if (bytes.size() > static_cast<size_t>(INT32_MAX)) return nullptr;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return nullptr;
  // The loader of the format the header named, never the library's guess: a guess could hand a
  // download to a decoder of some other format, whose size was never checked.
  SDL_Surface* decoded = format == Format::Png ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw);
  SDL_RWclose(rw);
  if (!decoded) return nullptr;
  // A decoder that disagrees with the header about the size is not trusted either.
  if (decoded->w != w || decoded->h != h) {
    SDL_FreeSurface(decoded);
    return nullptr;
  }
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
