// The picture files under the asset folder's Sprites/ (subfolders included), each known by its
// file name without ".png", decoded on request into ARGB8888, the format of SDL's software
// renderer and of the usual window, so a texture is a plain copy.
//
// With a cache folder, each decoded picture is also kept there raw, keyed by its file's size and
// time: reading 2 MB back costs a tenth of decoding the tank's PNG again, which is most of what
// stands between the window opening and the first frame. An entry that does not match its file
// or its checksum is ignored and written afresh.
#pragma once
#include <SDL.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pelluvia {

// A decoded picture; its pixels may be a cache entry mapped from disk, released with it.
struct SurfaceRelease {
  void operator()(SDL_Surface* s) const;
};
using LoadedSurface = std::unique_ptr<SDL_Surface, SurfaceRelease>;

class PictureLoader {
 public:
  // cacheDir empty: decode every time, keep nothing.
  PictureLoader(const std::filesystem::path& assetRoot, std::filesystem::path cacheDir);

  bool Has(const std::string& name) const { return files_.count(name) > 0; }
  // The sizes of the pictures "NAME@SIZE" made beside NAME for drawing at other sizes, ascending.
  std::vector<int> SizesOf(const std::string& name) const;
  // Null when there is no such picture or it cannot be decoded (`error` says why).
  LoadedSurface Load(const std::string& name, std::string& error);

  // A picture read from the cache folder is mapped from its file: its pages leave the process's
  // memory until it is read again. Nothing for a decoded one.
  static void ReleasePages(const SDL_Surface& picture);

  static constexpr Uint32 kFormat = SDL_PIXELFORMAT_ARGB8888;
  // How many pictures were decoded from their files rather than read back.
  long long decodes() const { return decodes_; }

 private:
  LoadedSurface Decode(const std::filesystem::path& file, std::string& error) const;
  LoadedSurface ReadCached(const std::filesystem::path& entry, uint64_t size, int64_t stamp) const;
  void WriteCached(const std::filesystem::path& entry, uint64_t size, int64_t stamp, const SDL_Surface& s) const;

  std::map<std::string, std::filesystem::path> files_;
  std::filesystem::path cacheDir_;
  mutable long long decodes_ = 0;
};

}  // namespace pelluvia
