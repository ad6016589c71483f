// Pictures turned by any angle, smoothly, into textures the frame copies plainly: what SDL's
// software renderer would do for a turned copy each frame (a temporary surface, its rotation, its
// blend), done in one pass over the pixels the turned picture covers, and not at all while the
// picture stands still. Sampling is bilinear over premultiplied colour, so the edges stay clean;
// the turned picture keeps the fraction of a pixel its centre falls on, so it glides rather than
// stepping from pixel to pixel. What the frame did not use is dropped.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>

#include "platform/render/SpanPicture.h"

namespace pelluvia {

// Multiplies each pixel's colour by its alpha (ARGB8888), as TurnPicture takes its source.
void Premultiply(SDL_Surface& pixels);

// Turns `source` (ARGB8888, premultiplied) by `angle` degrees clockwise (y down), after flipping,
// about its point (pivotX, pivotY), which lands on (centreX, centreY) of `target` (ARGB8888,
// straight alpha as SDL blends it); fills `target` whole, transparent where the picture does not reach.
// `rows` (target.h of them), when given: where each row is not clear.
void TurnPicture(const SDL_Surface& source, double pivotX, double pivotY, double angle, SDL_RendererFlip flip,
                 double centreX, double centreY, SDL_Surface& target, SpanPicture::Row* rows = nullptr);

// The smallest rectangle holding every pixel of `pixels` that is not transparent (empty if none):
// only it need be turned.
SDL_Rect OpaquePart(const SDL_Surface& pixels);

class TurnedPictures {
 public:
  explicit TurnedPictures(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~TurnedPictures();
  TurnedPictures(const TurnedPictures&) = delete;
  TurnedPictures& operator=(const TurnedPictures&) = delete;

  struct Turned {
    SDL_Texture* texture = nullptr;  // null when it cannot be made, or kept in memory
    SDL_Rect src{};                  // the part of the texture that holds it
    SDL_FRect dst{};                 // where it goes, whole pixels
    // Asked in memory: the picture of dst's size, and a serial for what it holds now.
    std::shared_ptr<const SpanPicture> picture;
    uint64_t serial = 0;
  };
  // `source` (premultiplied) drawn centred on (centreX, centreY) in output pixels, turned and
  // flipped; `part` is where its pixels are not transparent (OpaquePart), `serial` names them.
  // `inMemory`: made as a SpanPicture for BlendSpans rather than a texture.
  Turned Get(const SDL_Surface& source, const SDL_Rect& part, uint64_t serial, double angle, SDL_RendererFlip flip,
             float centreX, float centreY, bool inMemory = false);
  // The same from the part's pixels alone (`pixels` is `part` of a picture width x height).
  Turned GetPart(const SDL_Surface& pixels, const SDL_Rect& part, int width, int height, uint64_t serial, double angle,
                 SDL_RendererFlip flip, float centreX, float centreY, bool inMemory = false);
  // Drops what was not asked for since the last call.
  void Sweep();
  size_t size() const { return entries_.size(); }

 private:
  // Source serial, angle in 1/64 degree, flip, centre's fraction of a pixel in quarters, in memory.
  using Key = std::tuple<uint64_t, long long, int, int, int, bool>;
  Turned Turn(const Uint8* partPixels, int partPitch, const SDL_Rect& part, int wholeW, int wholeH, uint64_t serial,
              double angle, SDL_RendererFlip flip, float centreX, float centreY, bool inMemory);
  struct Entry {
    SDL_Texture* texture = nullptr;
    std::shared_ptr<SpanPicture> picture;  // instead, in memory
    uint64_t serial = 0;                   // the picture's
    int width = 0, height = 0;  // what it was made for; the turned box may be smaller
    bool used = true;
  };
  // A texture (or picture in memory) the last frame used and this one has not, large enough for
  // a width x height box and not much larger; taken out of the cache.
  Entry TakeUnused(int width, int height, bool inMemory);
  SDL_Renderer* renderer_;
  std::map<Key, Entry> entries_;
};

}  // namespace pelluvia
