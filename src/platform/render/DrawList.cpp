/*
 * Records a frame's drawing as a list of commands and later replays the part of it that touches a
 * given area. The drawing calls fill in a command and pass it to Add, which applies the current
 * clip, works out the visible bounds and hashes what decides the look, so that SameAs can compare
 * commands. Begin must come before recording and Cull after it, since Cull judges a command by
 * those that follow it. Render changes nothing in the list, so it can run for several areas.
 * Serial numbers from one shared counter stand for the contents of textures and pictures.
 */
#include "platform/render/DrawList.h"

#include <atomic>
#include <bit>
#include <iterator>
#include <cmath>
#include <cstring>

namespace pelluvia {

namespace {
// Starts at 1 because 0 means that a texture has no serial yet.
std::atomic<uint64_t> nextSerial{1};

// Folds one value into a running hash. The result depends on the order of the calls, so the same
// values in different fields hash differently as a rule.
uint64_t Mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h * 0xBF58476D1CE4E5B9ull;
}
// Each value keeps only its low 16 bits: -1 becomes 0xFFFF, and two values 65536 apart look the
// same. SameAs therefore compares the full rectangles as well.
uint64_t RectBits(const SDL_Rect& r) {
  return static_cast<uint64_t>(static_cast<uint16_t>(r.x)) | static_cast<uint64_t>(static_cast<uint16_t>(r.y)) << 16 |
         static_cast<uint64_t>(static_cast<uint16_t>(r.w)) << 32 | static_cast<uint64_t>(static_cast<uint16_t>(r.h)) << 48;
}
// Red ends up in the top byte and alpha in the lowest, so opaque white is 0xFFFFFFFF, the value
// CopyByRows tests for.
uint64_t ColorBits(SDL_Color c) { return Uint32{c.r} << 24 | Uint32{c.g} << 16 | Uint32{c.b} << 8 | c.a; }

// As SDL's software renderer takes a float rectangle: each value truncated.
SDL_Rect Truncated(const SDL_FRect& f) {
  return {static_cast<int>(f.x), static_cast<int>(f.y), static_cast<int>(f.w), static_cast<int>(f.h)};
}

bool SameRect(const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }
bool SameColor(SDL_Color a, SDL_Color b) { return ColorBits(a) == ColorBits(b); }
}  // namespace

// The serial lives in the texture's user data, which must hold nothing else. It is given on first
// request and stays until TextureChanged replaces it.
uint64_t TextureSerial(SDL_Texture* texture) {
  if (!texture) return 0;
  auto serial = reinterpret_cast<uintptr_t>(SDL_GetTextureUserData(texture));
  if (serial == 0) {
    serial = static_cast<uintptr_t>(nextSerial++);
    SDL_SetTextureUserData(texture, reinterpret_cast<void*>(serial));
  }
  return serial;
}

// Needed after new pixels go into an existing texture: the pointer stays the same, and only a new
// serial makes commands recorded from then on differ from the earlier ones.
void TextureChanged(SDL_Texture* texture) {
  if (texture) SDL_SetTextureUserData(texture, reinterpret_cast<void*>(static_cast<uintptr_t>(nextSerial++)));
}

uint64_t NewSerial() { return nextSerial++; }

// The hash rejects most differing commands at once, and the fields settle a collision. The texture
// pointer and the functions are not compared: the serial stands for what they would draw.
bool DrawCommand::SameAs(const DrawCommand& o) const {
  auto sameF = [](const SDL_FRect& a, const SDL_FRect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; };
  return hash == o.hash && kind == o.kind && blend == o.blend && sampling == o.sampling && flip == o.flip &&
         SameColor(color, o.color) && serial == o.serial && SameRect(src, o.src) && SameRect(dst, o.dst) &&
         angle == o.angle && centre.x == o.centre.x && centre.y == o.centre.y && SameRect(clip, o.clip) &&
         sameF(lightSrc, o.lightSrc) && sameF(lightDst, o.lightDst);
}

void DrawList::Begin(int outputWidth, int outputHeight) {
  commands_.clear();
  width_ = outputWidth;
  height_ = outputHeight;
  clip_ = output();
}

void DrawList::SetClip(const SDL_Rect* clip) {
  const SDL_Rect whole = output();
  // Without a clip the whole output is used. A clip that misses the output leaves an empty
  // rectangle, and Add then drops commands until the clip is set again.
  if (!clip || !SDL_IntersectRect(clip, &whole, &clip_)) clip_ = clip ? SDL_Rect{0, 0, 0, 0} : whole;
}

void DrawList::Fill(const SDL_FRect& rect, SDL_Color color) {
  // Tested before truncation: a width of 0.4 passes here, truncates to 0 and is raised to 1 below,
  // while a width of 0 draws nothing.
  if (rect.w <= 0 || rect.h <= 0 || color.a == 0) return;
  DrawCommand c;
  c.kind = DrawCommand::Kind::Fill;
  c.blend = color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
  c.color = color;
  c.dst = Truncated(rect);
  c.dst.w = std::max(c.dst.w, 1);  // as the software renderer fills a sliver
  c.dst.h = std::max(c.dst.h, 1);
  c.opaque = color.a == 255;
  Add(c);
}

void DrawList::Copy(SDL_Texture* texture, const SDL_FRect& dst, SDL_Color color, SDL_BlendMode blend) {
  // With no blending even alpha 0 replaces the pixels underneath, so only the blended cases can be
  // skipped.
  if (!texture || (color.a == 0 && blend != SDL_BLENDMODE_NONE)) return;
  DrawCommand c;
  c.kind = DrawCommand::Kind::Copy;
  c.texture = texture;
  c.blend = blend;
  c.color = color;
  c.dst = Truncated(dst);
  int w = 0, h = 0;
  SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
  // Compared after truncation, so a destination 64.7 wide still counts as unscaled for a texture
  // 64 wide.
  c.exact = w == c.dst.w && h == c.dst.h;
  // Lets Cull drop what lies wholly beneath this copy.
  c.opaque = blend == SDL_BLENDMODE_NONE;
  Add(c);
}

void DrawList::CopyPart(SDL_Texture* texture, const SDL_Rect& src, const SDL_Rect& dst, SDL_Color color,
                        SDL_BlendMode blend) {
  if (!texture || src.w <= 0 || src.h <= 0 || (color.a == 0 && blend != SDL_BLENDMODE_NONE)) return;
  DrawCommand c;
  c.kind = DrawCommand::Kind::Copy;
  c.texture = texture;
  c.blend = blend;
  c.color = color;
  c.src = src;
  c.dst = dst;
  c.exact = src.w == dst.w && src.h == dst.h;
  c.opaque = blend == SDL_BLENDMODE_NONE;
  Add(std::move(c));
}

// The texture is asked for only in Render, so a command that is culled or outside the area costs
// no texture. The caller's serial must change whenever the picture does, as nothing else recorded
// here tells of its contents.
void DrawList::CopyMade(uint64_t serial, const SDL_Rect& dst, SDL_Color color, SDL_BlendMode blend,
                        std::function<SDL_Texture*()> make, std::function<bool(SDL_Surface&, const SDL_Rect&)> paint) {
  if (!make || (color.a == 0 && blend != SDL_BLENDMODE_NONE)) return;
  DrawCommand c;
  c.kind = DrawCommand::Kind::Copy;
  c.make = std::move(make);
  c.paint = std::move(paint);
  c.serial = serial;
  c.blend = blend;
  c.color = color;
  c.dst = dst;
  // Set by hand because Add can read the scale mode only from a texture that already exists.
  c.sampling = SDL_ScaleModeLinear;
  c.opaque = blend == SDL_BLENDMODE_NONE;
  Add(std::move(c));
}

void DrawList::CopyTurned(SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect& dst, SDL_Color color,
                          SDL_BlendMode blend, double angle, const SDL_FPoint* centre, SDL_RendererFlip flip) {
  if (!texture || (color.a == 0 && blend != SDL_BLENDMODE_NONE)) return;
  DrawCommand c;
  c.kind = DrawCommand::Kind::Turned;
  c.texture = texture;
  c.blend = blend;
  c.color = color;
  if (src) c.src = *src;
  c.dst = Truncated(dst);
  c.angle = angle;
  // As SDL takes it: about the middle of the float rectangle unless told.
  c.centre = centre ? *centre : SDL_FPoint{dst.w / 2, dst.h / 2};
  c.flip = flip;
  Add(c);  // scaled, then turned, then copied unscaled: the clip comes in only at the end
}

void DrawList::AddLight(std::shared_ptr<const LightMap> map, uint64_t serial, const SDL_FRect& src,
                        const SDL_FRect& dst, SDL_Color color) {
  if (!map || color.a == 0 || dst.w <= 0 || dst.h <= 0) return;
  DrawCommand c;
  c.kind = DrawCommand::Kind::Light;
  c.blend = SDL_BLENDMODE_ADD;
  c.color = color;
  c.light = std::move(map);
  c.serial = serial;
  c.lightSrc = src;
  c.lightDst = dst;
  // Every pixel whose centre lies inside dst.
  const int x0 = static_cast<int>(std::ceil(dst.x - 0.5f)), y0 = static_cast<int>(std::ceil(dst.y - 0.5f));
  // With dst.x = 10.2 and a width of 4 the pixels run from ceil(9.7) = 10 up to but not including
  // ceil(13.7) = 14. A light too narrow to reach a pixel centre gets width 0 and is dropped by
  // Add.
  c.dst = {x0, y0, static_cast<int>(std::ceil(dst.x + dst.w - 0.5f)) - x0,
           static_cast<int>(std::ceil(dst.y + dst.h - 0.5f)) - y0};
  Add(std::move(c));
}

void DrawList::BlendPicture(std::shared_ptr<const SpanPicture> picture, uint64_t serial, int x, int y) {
  if (!picture) return;
  DrawCommand c;
  c.kind = DrawCommand::Kind::Spans;
  c.blend = SDL_BLENDMODE_BLEND;
  c.spans = std::move(picture);
  c.serial = serial;
  // The size is read through c.spans because the parameter was emptied by the move.
  c.dst = {x, y, c.spans->width, c.spans->height};
  Add(std::move(c));
}

// The common end of all drawing calls. It takes the command by value, completes it and stores it
// only if part of it can be seen, so stored bounds are never empty.
void DrawList::Add(DrawCommand c) {
  if (c.dst.w <= 0 || c.dst.h <= 0 || clip_.w <= 0 || clip_.h <= 0) return;
  c.clip = clip_;
  SDL_Rect reach = c.dst;
  if (c.kind == DrawCommand::Kind::Turned) {
    // Whatever the angle, the turned picture stays inside the circle about what it turns on.
    const double cx = c.dst.x + c.centre.x, cy = c.dst.y + c.centre.y;
    // The larger distance on each axis leads to the farthest corner. A 40 by 20 picture turned
    // about its middle has hypot(20, 10) = 22.4, so r is 24.4 with the margin and the square
    // reaches 50 pixels across.
    const double ax = std::max<double>(c.centre.x, c.dst.w - c.centre.x), ay = std::max<double>(c.centre.y, c.dst.h - c.centre.y);
    const double r = std::hypot(ax, ay) + 2;
    reach = {static_cast<int>(std::floor(cx - r)), static_cast<int>(std::floor(cy - r)),
             static_cast<int>(std::ceil(2 * r)) + 1, static_cast<int>(std::ceil(2 * r)) + 1};
  }
  if (!SDL_IntersectRect(&reach, &c.clip, &c.bounds)) return;
  // Both are taken at recording time, so the command keeps the scale mode it was recorded with,
  // and Render sets it again. Commands without a texture keep the serial and sampling their caller
  // set.
  if (c.texture) {
    c.serial = TextureSerial(c.texture);
    SDL_GetTextureScaleMode(c.texture, &c.sampling);
  }
  uint64_t h = Mix(static_cast<uint64_t>(c.kind), static_cast<uint64_t>(c.blend));
  h = Mix(h, static_cast<uint64_t>(c.sampling) | static_cast<uint64_t>(c.flip) << 8);
  h = Mix(h, ColorBits(c.color));
  h = Mix(h, c.serial);
  h = Mix(h, RectBits(c.src));
  h = Mix(h, RectBits(c.dst));
  // Floats are hashed by their bits, so 0.0 and -0.0 give different hashes and SameAs calls such
  // commands different, though they compare equal as numbers.
  h = Mix(h, std::bit_cast<uint64_t>(c.angle));
  h = Mix(h, static_cast<uint64_t>(std::bit_cast<uint32_t>(c.centre.x)) << 32 | std::bit_cast<uint32_t>(c.centre.y));
  for (const SDL_FRect* f : {&c.lightSrc, &c.lightDst}) {
    h = Mix(h, static_cast<uint64_t>(std::bit_cast<uint32_t>(f->x)) << 32 | std::bit_cast<uint32_t>(f->y));
    h = Mix(h, static_cast<uint64_t>(std::bit_cast<uint32_t>(f->w)) << 32 | std::bit_cast<uint32_t>(f->h));
  }
  // The clip is part of the hash, as the same drawing under another clip shows other pixels. The
  // bounds are left out because they follow from the fields already mixed in.
  c.hash = Mix(h, RectBits(c.clip));
  commands_.push_back(std::move(c));
}

namespace {
// Whether `r` lies inside the union of `covers`: what is left of it after taking each away.
bool CoveredByAll(const SDL_Rect& r, const std::vector<SDL_Rect>& covers) {
  std::vector<SDL_Rect> left{r}, next;
  for (const SDL_Rect& c : covers) {
    next.clear();
    for (const SDL_Rect& p : left) {
      SDL_Rect in;
      if (!SDL_IntersectRect(&p, &c, &in)) {
        next.push_back(p);
        continue;
      }
      // The parts of p above, below, left and right of the overlap.
      if (in.y > p.y) next.push_back({p.x, p.y, p.w, in.y - p.y});
      if (in.y + in.h < p.y + p.h) next.push_back({p.x, in.y + in.h, p.w, p.y + p.h - in.y - in.h});
      // The side pieces span only the overlap's rows, so no two pieces share a pixel. Taking {3,
      // 3, 4, 4} from {0, 0, 10, 10} leaves 30 + 30 + 12 + 12 = 84 pixels, which is 100 - 16.
      if (in.x > p.x) next.push_back({p.x, in.y, in.x - p.x, in.h});
      if (in.x + in.w < p.x + p.w) next.push_back({in.x + in.w, in.y, p.x + p.w - in.x - in.w, in.h});
    }
    left.swap(next);
    if (left.empty()) return true;
  }
  return false;
}
}  // namespace

// Goes from the last command to the first, so that the covers gathered so far are exactly the
// opaque commands drawn later, and drops each command found to lie under them.
void DrawList::Cull() {
  std::vector<SDL_Rect> covers;  // the opaque commands' bounds, from the last one back
  SDL_Rect reach{0, 0, 0, 0};    // around all of them
  std::vector<DrawCommand> kept;
  kept.reserve(commands_.size());
  // At 1920 by 1080 this is 129600 pixels. Smaller commands get only the test against single
  // covers, because cutting a rectangle up by every cover costs far more.
  const long long big = Area(output()) / 16;
  for (auto it = commands_.rbegin(); it != commands_.rend(); ++it) {
    bool hidden = false;
    // A cheap first test: what sticks out of the box around all covers cannot lie inside one of
    // them, nor inside their union.
    if (!covers.empty() && Contains(reach, it->bounds)) {
      for (const SDL_Rect& r : covers)
        if (Contains(r, it->bounds)) {
          hidden = true;
          break;
        }
      // A big one (a clear) may lie under many opaque pieces together (a picture drawn in tiles).
      if (!hidden && Area(it->bounds) >= big) hidden = CoveredByAll(it->bounds, covers);
    }
    // A hidden opaque command adds no cover of its own, since its area is already covered by
    // others.
    if (hidden) continue;
    if (it->opaque) {
      covers.push_back(it->bounds);
      if (covers.size() == 1) reach = it->bounds;
      else SDL_UnionRect(&reach, &it->bounds, &reach);
    }
    kept.push_back(std::move(*it));
  }
  // The kept commands were gathered last first, so they are read backwards to restore the drawing
  // order.
  commands_.assign(std::make_move_iterator(kept.rbegin()), std::make_move_iterator(kept.rend()));
}

namespace {
// Past this many bytes drawn (about the second-level cache), an opaque copy goes to SDL, whose
// stores stream past the caches: through them, a whole large window cost more.
constexpr long long kOwnCopyBytes = 1 << 20;

// A picture copied unscaled and untinted row by row: an opaque one in the target's own format with
// ordinary stores (SDL's streaming copy sent the tank under the creature's box out to memory, and
// the creature's blend read it back), a blended one with BlendPixels (SDL's blend, four pixels a
// step where SDL goes one at a time). False when it must go to SDL.
bool CopyByRows(SDL_Renderer* renderer, const DrawCommand& c, const SDL_Rect& clip, const SDL_Rect& area,
                SDL_Surface* target) {
  const bool opaque = c.blend == SDL_BLENDMODE_NONE;
  // Opaque white means neither tint nor fading, so the rows can be used as they are.
  if (!TakesLightMaps(target) || !c.exact || ColorBits(c.color) != 0xFFFFFFFFu || (!opaque && c.blend != SDL_BLENDMODE_BLEND)) return false;
  // The limit is 1048576 bytes, or 262144 pixels such as 512 by 512. It is compared with the whole
  // area being rendered, not with this one picture.
  if (opaque && Area(area) * 4 > kOwnCopyBytes) return false;
  SDL_Texture* texture = c.texture ? c.texture : c.make();
  Uint32 format = 0;
  int access = 0, w = 0, h = 0;
  // Only a streaming texture can be locked. An opaque copy moves raw bytes and so needs the
  // target's own format, while the blended one takes ARGB8888 pixels.
  if (!texture || SDL_QueryTexture(texture, &format, &access, &w, &h) != 0 || access != SDL_TEXTUREACCESS_STREAMING ||
      format != (opaque ? target->format->format : Uint32{SDL_PIXELFORMAT_ARGB8888}))
    return false;
  const SDL_Rect src = c.src.w > 0 ? c.src : SDL_Rect{0, 0, w, h};
  const SDL_Rect whole{0, 0, target->w, target->h};
  SDL_Rect out;
  // The rows are addressed directly in memory, so a source reaching outside the texture must go to
  // SDL instead.
  if (src.w != c.dst.w || src.h != c.dst.h || src.x < 0 || src.y < 0 || src.x + src.w > w || src.y + src.h > h)
    return false;
  // Nothing visible is left to draw, so the command counts as done and must not go on to SDL.
  if (!SDL_IntersectRect(&c.dst, &clip, &out) || !SDL_IntersectRect(&out, &whole, &out)) return true;
  SDL_RenderFlush(renderer);  // what SDL has queued lies under it
  // What the clip cut off on the left or top is skipped in the source too: with dst.x = 10 and
  // out.x = 14, reading starts 4 pixels into the source.
  const SDL_Rect from{src.x + out.x - c.dst.x, src.y + out.y - c.dst.y, out.w, out.h};
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture, &from, &pixels, &pitch) != 0) return false;
  const bool locked = SDL_MUSTLOCK(target) && SDL_LockSurface(target) == 0;
  auto* to = static_cast<Uint8*>(target->pixels) + static_cast<ptrdiff_t>(out.y) * target->pitch + out.x * 4;
  const auto* row = static_cast<const Uint8*>(pixels);
  // Target and texture each advance by their own pitch, which may be wider than the pixels of a
  // row.
  for (int y = 0; y < out.h; ++y, to += target->pitch, row += pitch) {
    if (opaque) std::memcpy(to, row, static_cast<size_t>(out.w) * 4);
    else BlendPixels(reinterpret_cast<const Uint32*>(row), reinterpret_cast<Uint32*>(to), out.w);
  }
  if (locked) SDL_UnlockSurface(target);
  SDL_UnlockTexture(texture);
  return true;
}
}  // namespace

// Replays in order the commands that touch the area. Lights and span pictures are written straight
// into the target's memory, so without a target they are left out.
void DrawList::Render(SDL_Renderer* renderer, const SDL_Rect& area, SDL_Surface* target) const {
  // Remembers the clip last given to SDL, to save repeated calls. It starts empty, which no clip
  // that gets this far can be, so the first SDL drawing sets it.
  SDL_Rect current{0, 0, 0, 0};
  for (const DrawCommand& c : commands_) {
    SDL_Rect clip;
    if (!SDL_HasIntersection(&c.bounds, &area) || !SDL_IntersectRect(&c.clip, &area, &clip)) continue;
    if (c.kind == DrawCommand::Kind::Light) {
      if (!target) continue;
      SDL_RenderFlush(renderer);  // what SDL has queued lies under the light
      const bool locked = SDL_MUSTLOCK(target) && SDL_LockSurface(target) == 0;
      AddLightMap(target, *c.light, c.lightSrc, c.lightDst, c.color, clip);
      if (locked) SDL_UnlockSurface(target);
      continue;
    }
    if (c.kind == DrawCommand::Kind::Spans) {
      if (!target) continue;
      SDL_RenderFlush(renderer);  // what SDL has queued lies under it
      const bool locked = SDL_MUSTLOCK(target) && SDL_LockSurface(target) == 0;
      BlendSpans(target, *c.spans, c.dst.x, c.dst.y, clip);
      if (locked) SDL_UnlockSurface(target);
      continue;
    }
    SDL_Texture* made = nullptr;
    // The texture is asked for first, and only when there is none does paint draw into the target
    // itself. If paint returns false, the command goes on as an ordinary copy and make is asked
    // again.
    if (c.paint && target && !(made = c.make())) {
      SDL_RenderFlush(renderer);  // what SDL has queued lies under it
      const bool locked = SDL_MUSTLOCK(target) && SDL_LockSurface(target) == 0;
      const bool painted = c.paint(*target, clip);
      if (locked) SDL_UnlockSurface(target);
      if (painted) continue;
    }
    if (c.kind == DrawCommand::Kind::Copy && target && CopyByRows(renderer, c, clip, area, target)) continue;
    if (!SameRect(clip, current)) {
      SDL_RenderSetClipRect(renderer, &clip);
      current = clip;
    }
    switch (c.kind) {
      case DrawCommand::Kind::Fill:
        SDL_SetRenderDrawBlendMode(renderer, c.blend);
        SDL_SetRenderDrawColor(renderer, c.color.r, c.color.g, c.color.b, c.color.a);
        SDL_RenderFillRect(renderer, &c.dst);
        break;
      case DrawCommand::Kind::Copy:
      case DrawCommand::Kind::Turned: {
        SDL_Texture* texture = c.texture ? c.texture : made ? made : c.make();
        if (!texture) break;
        // These settings stay with the texture, and several commands may share one, so they are
        // set before each copy.
        SDL_SetTextureColorMod(texture, c.color.r, c.color.g, c.color.b);
        SDL_SetTextureAlphaMod(texture, c.color.a);
        SDL_SetTextureBlendMode(texture, c.blend);
        SDL_SetTextureScaleMode(texture, c.sampling);
        // An empty source rectangle stands for the whole texture, which SDL expects as null.
        const SDL_Rect* src = c.src.w > 0 ? &c.src : nullptr;
        if (c.kind == DrawCommand::Kind::Copy) {
          SDL_RenderCopy(renderer, texture, src, &c.dst);
        } else {
          const SDL_FRect dst{static_cast<float>(c.dst.x), static_cast<float>(c.dst.y), static_cast<float>(c.dst.w),
                              static_cast<float>(c.dst.h)};
          SDL_RenderCopyExF(renderer, texture, src, &dst, c.angle, &c.centre, c.flip);
        }
        break;
      }
      case DrawCommand::Kind::Light:
      case DrawCommand::Kind::Spans: break;  // drawn above
    }
  }
  // Removes the last command's clip, which would otherwise limit whatever is drawn with this
  // renderer next.
  SDL_RenderSetClipRect(renderer, nullptr);
}

}  // namespace pelluvia
