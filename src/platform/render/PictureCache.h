// Pictures by name as textures of one renderer. Most are drawn from textures made at the size
// they are drawn (Sized: scaled and tinted once, a plain copy each frame, and far smaller than the
// picture when drawn small); the picture's own texture (Get) is made only for what cannot be,
// opaque pictures in the output's format without alpha. A picture with sizes made beside it
// ("NAME@SIZE", the creature's frames) is drawn from the one nearest its size on screen (Choose).
// Decoded pictures are let go once their textures are made, and textures not drawn for a while
// are dropped, so a creature that grew or a window that shrank does not keep a set it left.
#pragma once
#include <SDL.h>

#include <map>
#include <set>
#include <string>
#include <cstdint>
#include <tuple>
#include <vector>

#include "platform/render/PictureLoader.h"

namespace pelluvia {

// The picture to draw for a picture drawn at some size: `name` is the one made nearest that size
// (NAME@SIZE, or NAME itself), covering the centred `cover` share (width, height) of the
// picture's nominal square; 1, 1 for an ordinary picture.
struct PictureChoice {
  std::string name;
  float coverW = 1, coverH = 1;
  bool sized = false;  // the picture has sizes made for drawing: always sample it smoothly
};

// The same with the chosen picture's own texture.
struct SizedTexture {
  SDL_Texture* texture = nullptr;
  float coverW = 1, coverH = 1;
  bool sized = false;
};

class PictureCache {
 public:
  PictureCache(SDL_Renderer* renderer, PictureLoader& loader, Uint32 outputFormat = SDL_PIXELFORMAT_ARGB8888)
      : renderer_(renderer), loader_(loader), outputFormat_(outputFormat) {}
  ~PictureCache();
  PictureCache(const PictureCache&) = delete;
  PictureCache& operator=(const PictureCache&) = delete;

  // The picture's own texture; null when there is no such picture (logged once per name).
  SDL_Texture* Get(const std::string& name);
  // `name` as drawn `drawnPixels` wide (the larger side of its nominal square on screen): the
  // smallest size made that is at least 0.8 of that, else the largest.
  PictureChoice Choose(const std::string& name, float drawnPixels);
  SizedTexture ForSize(const std::string& name, float drawnPixels);
  // The picture at exactly width x height with `tint`'s red, green and blue multiplied in. Null
  // when there is no such picture, or when a sized copy would not pay: an enlargement of a
  // translucent picture much bigger than the picture itself, or past the memory budget. Draw
  // Get() scaled then.
  SDL_Texture* Sized(const std::string& name, int width, int height, SDL_Color tint);
  // The same as premultiplied pixels in memory, for pictures drawn turned (TurnedPictures):
  // `serial` names them, `part` is where they are not transparent, and only that part is kept
  // (the pixels returned are the part's).
  const SDL_Surface* SizedPixels(const std::string& name, int width, int height, SDL_Color tint, uint64_t& serial,
                                 SDL_Rect& part);
  // An opaque picture drawn far bigger than it is (the tank in a big window) is drawn in tiles
  // made as the frame needs them, and dropped when it stops, rather than kept whole at that size.
  bool Tiled(const std::string& name, int width, int height);
  // The tile `part` of the picture at width x height with `tint`: exactly that part's pixels.
  SDL_Texture* Tile(const std::string& name, int width, int height, SDL_Color tint, const SDL_Rect& part);
  // Names a tile in a draw list before it is made: the same for the same picture, size, tint and part.
  static uint64_t TileSerial(const std::string& name, int width, int height, SDL_Color tint, const SDL_Rect& part);
  static constexpr int kTile = 256;
  // Whether the picture at width x height is an opaque one at exactly twice its size: its tiles
  // can then be written straight into a surface (PaintTile) and none kept.
  bool EnlargesTwice(const std::string& name, int width, int height);
  // The part `region` of the picture at twice its size with `tint`, written into `target` at
  // (x, y): the pixels its tile has. False when it cannot be.
  bool PaintTile(const std::string& name, SDL_Color tint, const SDL_Rect& region, SDL_Surface& target, int x, int y);
  // The tile as Tile() makes it while the tiles held stay within `budget` bytes; null past it
  // (paint it instead).
  SDL_Texture* TileWithin(const std::string& name, int width, int height, SDL_Color tint, const SDL_Rect& part,
                          size_t budget);

  bool Has(const std::string& name) const { return loader_.Has(name); }
  // Every pixel of the picture is opaque: drawn at full alpha, blending it would change nothing.
  bool IsOpaque(SDL_Texture* t) const { return opaque_.count(t) > 0; }
  bool IsOpaque(const std::string& name);

  // Once a frame, after it is drawn: lets go of what the frame did not use.
  void Sweep();
  size_t sizedBytes() const { return sizedBytes_; }
  // Textures and pixels held for pictures drawn at a size (their own, or the size drawn).
  size_t sizedCount() const { return sized_.size() + native_.size(); }
  size_t decodedCount() const { return decoded_.size(); }

  // Frames a texture or a decoded picture is kept without being used.
  static constexpr long long kKeepFrames = 120;

 private:
  struct Sizes {
    std::vector<int> made;  // besides the base picture, ascending
  };
  struct Info {
    int width = 0, height = 0;
    bool opaque = false;
    bool known = false;  // decoded once
    bool broken = false;  // cannot be decoded
  };
  struct Decoded {
    LoadedSurface surface;
    long long used = 0;
  };
  struct Native {
    SDL_Texture* texture = nullptr;
    long long used = 0;
  };
  enum class Kind { Texture, Pixels, Tile };
  // Name, width, height, tint RGB, what it is kept as, and a tile's place (0, 0 for the rest).
  using SizedKey = std::tuple<std::string, int, int, Uint32, Kind, int, int>;
  struct SizedEntry {
    SDL_Texture* texture = nullptr;
    SDL_Surface* pixels = nullptr;
    SDL_Rect part{};  // of the picture at its size, where it is not transparent: the pixels kept
    uint64_t serial = 0;
    size_t bytes = 0;
    long long used = 0;
  };
  // The entry for a key, made if it pays (see Sized); null when it does not or cannot be made.
  SizedEntry* SizedEntryOf(const std::string& name, int width, int height, SDL_Color tint, Kind kind,
                           const SDL_Rect& part);
  void Release(SizedEntry& e);

  // The decoded picture, loading it if need be; null when it cannot be.
  const SDL_Surface* Source(const std::string& name);
  const Info* InfoOf(const std::string& name);
  size_t Budget() const;
  void MakeRoom(size_t bytes);

  SDL_Renderer* renderer_;
  PictureLoader& loader_;
  Uint32 outputFormat_;
  long long frame_ = 1;
  std::map<std::string, Info> info_;
  std::map<std::string, Sizes> sizes_;
  std::map<std::string, Decoded> decoded_;
  std::map<std::string, Native> native_;
  std::map<SizedKey, SizedEntry> sized_;
  size_t sizedBytes_ = 0;
  size_t released_ = 0;  // since the heap was last trimmed
  uint64_t nextSerial_ = 1;
  std::set<std::string> missing_;
  std::set<SDL_Texture*> opaque_;
};

}  // namespace pelluvia
