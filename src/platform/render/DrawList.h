// One frame's drawing as a list of commands (fills and picture copies, turned or not), recorded
// first and then drawn on an SDL renderer: everything the frame renderer draws, sprites, the
// interface, texts, shapes, overlays and dialogs alike, goes through here, so a frame can be
// compared with the one before and only the pixels that changed drawn again (FrameDamage).
//
// Every command is drawn exactly alike whatever clip it is drawn under, except scaled copies
// (SDL's scaled blit starts its sampling from the clipped edge): those are marked inexact and the
// damage grows to cover them whole. A texture is known by a serial kept in its user data, so a
// texture made at a freed one's address is never taken for it; a texture whose pixels are
// rewritten in place must be marked with TextureChanged().
#pragma once
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/render/LightMap.h"
#include "platform/render/SpanPicture.h"

namespace pelluvia {

// The serial of a texture's current pixels, given on first sight.
uint64_t TextureSerial(SDL_Texture* texture);
// Its pixels were rewritten in place (SDL_UpdateTexture, a lock): the next frame redraws it.
void TextureChanged(SDL_Texture* texture);
// A serial for pixels that are not a texture's (a SpanPicture), never given to anything else.
uint64_t NewSerial();

struct DrawCommand {
  enum class Kind : uint8_t { Fill, Copy, Turned, Light, Spans };
  Kind kind = Kind::Fill;
  SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
  SDL_ScaleMode sampling = SDL_ScaleModeNearest;
  SDL_RendererFlip flip = SDL_FLIP_NONE;
  SDL_Color color{255, 255, 255, 255};  // a fill's colour, or a copy's colour and alpha modulation
  SDL_Texture* texture = nullptr;
  // For a texture made only if the command is drawn (a tile of a big picture): makes it.
  std::function<SDL_Texture*()> make;
  // Or, on a surface the list is drawn straight into, when `make` gives none: writes the same
  // pixels there inside the clip given, without a texture (false: it cannot).
  std::function<bool(SDL_Surface&, const SDL_Rect&)> paint;
  uint64_t serial = 0;  // the texture's
  SDL_Rect src{};       // the part of the texture copied; w 0: all of it
  SDL_Rect dst{};       // as SDL takes float rectangles: each value truncated
  double angle = 0;     // degrees clockwise, turned copies only
  SDL_FPoint centre{};  // what a turned copy turns about, from dst's top left
  SDL_Rect clip{};      // always set: the output when nothing clips
  SDL_Rect bounds{};    // every pixel it may touch, inside the clip
  // A light: its brightness map (known by `serial`), added in `color` from `lightSrc` of the map
  // onto `lightDst` of the output.
  std::shared_ptr<const LightMap> light;
  SDL_FRect lightSrc{}, lightDst{};
  // A picture in memory (known by `serial`) blended straight into the output at dst.
  std::shared_ptr<const SpanPicture> spans;
  bool exact = true;    // a smaller clip leaves its pixels inside it as they are
  bool opaque = false;  // writes every pixel of its bounds, whatever was below
  uint64_t hash = 0;    // of everything above that decides its pixels

  bool SameAs(const DrawCommand& o) const;
};

class DrawList {
 public:
  // Starts a frame on an output of this size; the clip is the whole output.
  void Begin(int outputWidth, int outputHeight);
  // Clips what follows (null: the whole output).
  void SetClip(const SDL_Rect* clip);

  void Fill(const SDL_FRect& rect, SDL_Color color);
  // The whole texture into `dst`, modulated by `color` (colour and alpha), sampled as the texture is set.
  void Copy(SDL_Texture* texture, const SDL_FRect& dst, SDL_Color color, SDL_BlendMode blend);
  // The part `src` of the texture into `dst`.
  void CopyPart(SDL_Texture* texture, const SDL_Rect& src, const SDL_Rect& dst, SDL_Color color, SDL_BlendMode blend);
  // A texture of exactly `dst`'s size known by `serial`, made by `make` only if some of it is drawn.
  void CopyMade(uint64_t serial, const SDL_Rect& dst, SDL_Color color, SDL_BlendMode blend,
                std::function<SDL_Texture*()> make, std::function<bool(SDL_Surface&, const SDL_Rect&)> paint = {});
  // The part `src` (null: all) turned by `angle` degrees clockwise about `centre` (from dst's top
  // left; null: dst's centre), and flipped.
  void CopyTurned(SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect& dst, SDL_Color color, SDL_BlendMode blend,
                  double angle, const SDL_FPoint* centre, SDL_RendererFlip flip);

  // A light's brightness map added in `color` (see AddLightMap), for a renderer that draws into a
  // surface taking light maps (Render's `target`): ten times cheaper than SDL's additive copy,
  // and exact under any clip. `serial` names the map's pixels, which never change.
  void AddLight(std::shared_ptr<const LightMap> map, uint64_t serial, const SDL_FRect& src, const SDL_FRect& dst,
                SDL_Color color);
  // A picture in memory blended with its top left at (x, y), as a blended copy of it would be,
  // for the same kind of renderer (BlendSpans): only the parts of its rows that are not clear.
  // `serial` names its pixels as they are now.
  void BlendPicture(std::shared_ptr<const SpanPicture> picture, uint64_t serial, int x, int y);

  // Drops what a later opaque command hides entirely: the clear under the tank, for one.
  void Cull();
  // Draws the commands that touch `area`, each clipped to it as well as to its own clip. `target`:
  // the surface the renderer draws into, which lights are added to (without one they are skipped).
  void Render(SDL_Renderer* renderer, const SDL_Rect& area, SDL_Surface* target = nullptr) const;

  const std::vector<DrawCommand>& commands() const { return commands_; }
  SDL_Rect output() const { return {0, 0, width_, height_}; }
  const SDL_Rect& clip() const { return clip_; }

 private:
  void Add(DrawCommand c);

  std::vector<DrawCommand> commands_;
  SDL_Rect clip_{};
  int width_ = 0, height_ = 0;
};

// Rectangles beside SDL's own intersection and union.
inline bool Contains(const SDL_Rect& outer, const SDL_Rect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}
inline long long Area(const SDL_Rect& r) { return static_cast<long long>(r.w) * r.h; }

}  // namespace pelluvia
