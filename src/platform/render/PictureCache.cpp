/*
 * A picture can be held in three maps: as decoded pixels, as a texture of its own size, and as
 * scaled, tinted copies in the form of textures, tiles or plain pixels. Source loads the pixels
 * and records the size and opacity that later choices rest on. A lookup stamps the entry it finds
 * with the current frame; Sweep ends the frame, letting go of entries left unstamped for too long
 * before it moves the count on. Scaled copies also share a byte budget, so a request for one can
 * come back null.
 */
#include "platform/render/PictureCache.h"

#include <spdlog/spdlog.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <vector>

#include "platform/render/EnlargeTwice.h"
#include "platform/render/SizedTexture.h"
#include "platform/render/TurnedPictures.h"

namespace pelluvia {

namespace {
// Rows are read as whole 32-bit pixels, so a surface with an alpha mask must have four bytes to a
// pixel. One without a mask has no alpha to look at.
bool AllOpaque(const SDL_Surface& s) {
  if (!s.format->Amask) return true;
  for (int y = 0; y < s.h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s.pixels) + y * s.pitch);
    for (int x = 0; x < s.w; ++x)
      if ((row[x] & s.format->Amask) != s.format->Amask) return false;
  }
  return true;
}

// An enlargement of a translucent picture is made only while it stays small, or while it is no
// more than a chosen size may be enlarged (drawn up to 1 / kChosenAtLeast of it): else a creature
// drawn just above one of its sizes would be scaled and turned by the renderer every frame.
constexpr size_t kSmallBytes = 256 * 1024;
constexpr float kChosenAtLeast = 0.8f;
constexpr size_t kMinBudget = 16u << 20;
#ifdef __GLIBC__
constexpr size_t kTrimBytes = 1u << 20;
#endif
}  // namespace

// SDL destroys a renderer's textures along with it, so the cache has to go before its renderer
// does.
PictureCache::~PictureCache() {
  for (auto& [name, n] : native_)
    if (n.texture) SDL_DestroyTexture(n.texture);
  for (auto& [key, s] : sized_) Release(s);
}

// A failure marks the name broken, so it is neither tried nor logged again on later frames. The
// surface stays owned by decoded_ and the pointer holds only until Sweep drops the entry.
const SDL_Surface* PictureCache::Source(const std::string& name) {
  if (auto it = decoded_.find(name); it != decoded_.end()) {
    it->second.used = frame_;
    return it->second.surface.get();
  }
  Info& info = info_[name];
  if (info.broken) return nullptr;
  if (!loader_.Has(name)) {
    info.broken = true;
    if (missing_.insert(name).second) spdlog::warn("no picture named {}", name);
    return nullptr;
  }
  std::string error;
  LoadedSurface s = loader_.Load(name, error);
  if (!s) {
    info.broken = true;
    spdlog::error("cannot load the picture {}: {}", name, error);
    return nullptr;
  }
  // Filled on the first load only and kept when Sweep drops the pixels, so size and opacity can be
  // answered later without decoding again.
  if (!info.known) info = {s->w, s->h, AllOpaque(*s), true, false};
  Decoded& d = decoded_[name];
  d.surface = std::move(s);
  d.used = frame_;
  return d.surface.get();
}

const PictureCache::Info* PictureCache::InfoOf(const std::string& name) {
  if (auto it = info_.find(name); it != info_.end() && (it->second.known || it->second.broken))
    return it->second.broken ? nullptr : &it->second;
  return Source(name) ? &info_[name] : nullptr;
}

// Takes the smallest size that is at least 0.8 of the drawn one, or the largest there is. With a
// base of 128 and made sizes 64 and 256, drawing at 150 asks for 120 and gets the base; drawing at
// 170 asks for 136 and gets the variant "@256". The made sizes must be in ascending order for the
// base to be slotted in among them.
PictureChoice PictureCache::Choose(const std::string& name, float drawnPixels) {
  const Info* info = InfoOf(name);
  if (!info) return {name};
  auto [it, fresh] = sizes_.try_emplace(name);
  Sizes& sizes = it->second;
  if (fresh) sizes.made = loader_.SizesOf(name);
  if (sizes.made.empty()) return {name};
  // The base picture is one of the sizes to choose from.
  const int base = info->width;
  std::vector<int> all = sizes.made;
  all.insert(std::upper_bound(all.begin(), all.end(), base), base);
  int chosen = all.back();
  for (int size : all)
    if (size >= drawnPixels * kChosenAtLeast) {
      chosen = size;
      break;
    }
  if (chosen == base) return {name, 1, 1, true};
  const std::string variant = name + "@" + std::to_string(chosen);
  const Info* made = InfoOf(variant);
  // A variant that will not load falls back to the base picture.
  if (!made) return {name, 1, 1, true};
  // The cover is the variant's real size over its nominal one: a 192 by 256 picture chosen as 256
  // covers 0.75 across and 1 down.
  return {variant, static_cast<float>(made->width) / chosen, static_cast<float>(made->height) / chosen, true};
}

SizedTexture PictureCache::ForSize(const std::string& name, float drawnPixels) {
  const PictureChoice c = Choose(name, drawnPixels);
  return {Get(c.name), c.coverW, c.coverH, c.sized};
}

bool PictureCache::IsOpaque(const std::string& name) {
  const Info* info = InfoOf(name);
  return info && info->opaque;
}

SDL_Texture* PictureCache::Get(const std::string& name) {
  if (auto it = native_.find(name); it != native_.end()) {
    it->second.used = frame_;
    return it->second.texture;
  }
  const SDL_Surface* s = Source(name);
  if (!s) return nullptr;
  // Read after Source, which is what fills it in.
  const Info& info = info_[name];
  const Uint32 format = info.opaque ? OpaqueTextureFormat(outputFormat_) : Uint32{SDL_PIXELFORMAT_ARGB8888};
  SDL_Texture* t = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STATIC, s->w, s->h);
  if (t && SDL_UpdateTexture(t, nullptr, s->pixels, s->pitch) != 0) {
    SDL_DestroyTexture(t);
    t = nullptr;
  }
  if (!t) {
    spdlog::error("cannot load the picture {}: {}", name, SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  if (info.opaque) opaque_.insert(t);
  native_[name] = {t, frame_};
  return t;
}

// At 1920 by 1080 this is 33,177,600 bytes; at 1024 by 768 four screens would be 12,582,912, so
// the 16 MiB floor holds. The zeros make a failed size query end at the floor too.
size_t PictureCache::Budget() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return std::max(kMinBudget, static_cast<size_t>(w) * static_cast<size_t>(h) * 4 * 4);  // four screens
}

// May free less than asked, since entries used this frame stay, so the caller has to check the
// total again. Erasing from a std::map leaves the other iterators in the list valid.
void PictureCache::MakeRoom(size_t bytes) {
  const size_t budget = Budget();
  if (sizedBytes_ + bytes <= budget) return;
  // The longest unused go first; nothing the frame being drawn uses.
  std::vector<std::map<SizedKey, SizedEntry>::iterator> idle;
  for (auto it = sized_.begin(); it != sized_.end(); ++it)
    if (it->second.used < frame_) idle.push_back(it);
  std::sort(idle.begin(), idle.end(), [](auto a, auto b) { return a->second.used < b->second.used; });
  for (auto it : idle) {
    if (sizedBytes_ + bytes <= budget) break;
    Release(it->second);
    sized_.erase(it);
  }
}

// Finds or makes the one entry for this name, size, tint, kind and part origin. The part's width
// and height are not in the key, so one origin must go with one part size for a given picture
// size. Null means an empty size, an unusable picture, or a copy too large to keep.
PictureCache::SizedEntry* PictureCache::SizedEntryOf(const std::string& name, int width, int height, SDL_Color tint,
                                                     Kind kind, const SDL_Rect& part) {
  if (width <= 0 || height <= 0 || part.w <= 0 || part.h <= 0) return nullptr;
  const Uint32 rgb = Uint32{tint.r} << 16 | Uint32{tint.g} << 8 | tint.b;
  const SizedKey key{name, width, height, rgb, kind, part.x, part.y};
  if (auto it = sized_.find(key); it != sized_.end()) {
    it->second.used = frame_;
    return &it->second;
  }
  const Info* info = InfoOf(name);
  if (!info) return nullptr;
  const size_t bytes = static_cast<size_t>(part.w) * static_cast<size_t>(part.h) * 4;
  const size_t own = static_cast<size_t>(info->width) * static_cast<size_t>(info->height) * 4;
  // Dividing by 0.8 squared allows about 1.56 times the picture's own bytes: a translucent 400 by
  // 400 picture has 640,000, so 490 by 490 at 960,400 passes and 520 by 520 at 1,081,600 does not.
  const auto enlarged = static_cast<size_t>(static_cast<double>(own) / (kChosenAtLeast * kChosenAtLeast));
  if (!info->opaque && bytes > std::max(enlarged, kSmallBytes)) return nullptr;
  MakeRoom(bytes);
  if (sizedBytes_ + bytes > Budget()) return nullptr;
  const bool opaque = info->opaque;
  // Asked for only after the size checks, so a refused copy of a picture already known does not
  // cause its pixels to be decoded again.
  const SDL_Surface* s = Source(name);
  if (!s) return nullptr;
  SizedEntry e;
  if (kind == Kind::Pixels) {
    if ((e.pixels = MakeSizedSurface(*s, width, height, tint, true))) {
      e.part = OpaquePart(*e.pixels);
      // Kept cropped to where it is not clear: a creature's frame is a third clear around its tentacles.
      if (e.part.w > 0 && (e.part.w < width || e.part.h < height)) {
        if (SDL_Surface* cropped = SDL_CreateRGBSurfaceWithFormat(0, e.part.w, e.part.h, 32, SDL_PIXELFORMAT_ARGB8888)) {
          SDL_Rect from = e.part;
          // Without blending, the blit carries colour and alpha over unchanged instead of mixing
          // them into the clear target.
          SDL_SetSurfaceBlendMode(e.pixels, SDL_BLENDMODE_NONE);
          SDL_BlitSurface(e.pixels, &from, cropped, nullptr);
          SDL_FreeSurface(e.pixels);
          e.pixels = cropped;
        }
      }
    }
  } else {
    e.texture = MakeSizedPart(renderer_, *s, width, height, part, tint, opaque, outputFormat_);
  }
  if (!e.pixels && !e.texture) return nullptr;
  if (opaque && e.texture) opaque_.insert(e.texture);
  e.serial = nextSerial_++;
  // Room was made for the full size, but cropped pixels are charged for what they hold. Release
  // takes off this same figure, so it must not change while the entry lives.
  e.bytes = e.pixels ? static_cast<size_t>(e.pixels->h) * static_cast<size_t>(e.pixels->pitch) : bytes;
  e.used = frame_;
  sizedBytes_ += e.bytes;
  // The map's copy now owns the texture or pixels, to be freed through Release.
  return &(sized_[key] = e);
}

SDL_Texture* PictureCache::Sized(const std::string& name, int width, int height, SDL_Color tint) {
  SizedEntry* e = SizedEntryOf(name, width, height, tint, Kind::Texture, {0, 0, width, height});
  return e ? e->texture : nullptr;
}

// Worth tiling above twice the picture's own area: for a 320 by 180 picture, 640 by 360 is four
// times and counts, while 440 by 250 falls just short. The product is taken in double so that it
// cannot overflow int.
bool PictureCache::Tiled(const std::string& name, int width, int height) {
  const Info* info = InfoOf(name);
  return info && info->opaque &&
         static_cast<double>(width) * height > 2.0 * static_cast<double>(info->width) * info->height;
}

SDL_Texture* PictureCache::Tile(const std::string& name, int width, int height, SDL_Color tint, const SDL_Rect& part) {
  SizedEntry* e = SizedEntryOf(name, width, height, tint, Kind::Tile, part);
  return e ? e->texture : nullptr;
}

bool PictureCache::EnlargesTwice(const std::string& name, int width, int height) {
  const Info* info = InfoOf(name);
  return info && info->opaque && width == 2 * info->width && height == 2 * info->height;
}

// Paints straight into the target and adds nothing to sized_, so it costs none of the budget.
// Translucent pictures are turned down.
bool PictureCache::PaintTile(const std::string& name, SDL_Color tint, const SDL_Rect& region, SDL_Surface& target,
                             int x, int y) {
  const Info* info = InfoOf(name);
  const SDL_Surface* s = info && info->opaque ? Source(name) : nullptr;
  return s && EnlargeTwice(*s, tint, region, target, x, y);
}

SDL_Texture* PictureCache::TileWithin(const std::string& name, int width, int height, SDL_Color tint,
                                      const SDL_Rect& part, size_t budget) {
  const Uint32 rgb = Uint32{tint.r} << 16 | Uint32{tint.g} << 8 | tint.b;
  // A tile already made is handed back whatever the budget, and stamped so that it survives the
  // sweep.
  if (auto it = sized_.find({name, width, height, rgb, Kind::Tile, part.x, part.y}); it != sized_.end()) {
    it->second.used = frame_;
    return it->second.texture;
  }
  size_t held = 0;
  for (const auto& [key, e] : sized_)
    if (std::get<4>(key) == Kind::Tile) held += e.bytes;
  // A 256 by 256 tile takes 262,144 bytes, so a budget of 1,048,576 holds four and refuses a
  // fifth. Passing here is not enough: Tile still applies the limit shared by all scaled copies.
  if (held + static_cast<size_t>(part.w) * static_cast<size_t>(part.h) * 4 > budget) return nullptr;
  return Tile(name, width, height, tint, part);
}

// Derived from the request alone, so a tile has the same serial each time without an entry in the
// cache. Each mix is an FNV-1a step, fed whole values as well as single bytes.
uint64_t PictureCache::TileSerial(const std::string& name, int width, int height, SDL_Color tint, const SDL_Rect& part) {
  uint64_t h = 0xCBF29CE484222325ull;
  auto mix = [&h](uint64_t v) { h = (h ^ v) * 0x100000001B3ull; };
  for (char c : name) mix(static_cast<unsigned char>(c));
  // The low half goes through uint32_t so that a negative value cannot spread its sign bits over
  // the high half.
  mix(static_cast<uint64_t>(width) << 32 | static_cast<uint32_t>(height));
  mix(Uint32{tint.r} << 16 | Uint32{tint.g} << 8 | tint.b);
  mix(static_cast<uint64_t>(part.x) << 32 | static_cast<uint32_t>(part.y));
  mix(static_cast<uint64_t>(part.w) << 32 | static_cast<uint32_t>(part.h));
  return h | 1ull << 63;  // apart from the serials textures are given, which count up from 1
}

// On failure the serial is 0 and the part empty. Otherwise the part says where the cropped pixels
// belong within the full width and height.
const SDL_Surface* PictureCache::SizedPixels(const std::string& name, int width, int height, SDL_Color tint,
                                             uint64_t& serial, SDL_Rect& part) {
  SizedEntry* e = SizedEntryOf(name, width, height, tint, Kind::Pixels, {0, 0, width, height});
  serial = e ? e->serial : 0;
  part = e ? e->part : SDL_Rect{0, 0, 0, 0};
  return e ? e->pixels : nullptr;
}

// The caller still has to erase the map entry. The texture leaves opaque_ before it is destroyed,
// as a later texture could be given the same address and pass for opaque.
void PictureCache::Release(SizedEntry& e) {
  if (e.texture) {
    opaque_.erase(e.texture);
    SDL_DestroyTexture(e.texture);
  }
  if (e.pixels) SDL_FreeSurface(e.pixels);
  sizedBytes_ -= e.bytes;
  e = {};
}

void PictureCache::Sweep() {
  // A picture drawn at a new size or tint this frame no longer needs the old ones (it grew, or
  // shrank); the rest go when they have not been drawn for a while.
  std::map<std::string, std::set<std::tuple<int, int, Uint32>>> drawnAs;
  for (auto& [key, s] : sized_)
    if (s.used == frame_) drawnAs[std::get<0>(key)].insert({std::get<1>(key), std::get<2>(key), std::get<3>(key)});
  for (auto it = sized_.begin(); it != sized_.end();) {
    const auto& [name, w, h, rgb, kind, x, y] = it->first;
    const auto drawn = drawnAs.find(name);
    // If a picture was drawn at 100 by 80 this frame, its idle 90 by 72 copy goes at once. Tiles
    // of the current size and tint that were merely out of view match the set, so they wait out
    // kKeepFrames.
    const bool resized = drawn != drawnAs.end() && drawn->second.count({w, h, rgb}) == 0;
    const bool stale = it->second.used < frame_ && (resized || frame_ - it->second.used > kKeepFrames);
    if (stale) {
      released_ += it->second.bytes;
      Release(it->second);
      it = sized_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = native_.begin(); it != native_.end();) {
    if (frame_ - it->second.used > kKeepFrames) {
      opaque_.erase(it->second.texture);
      SDL_DestroyTexture(it->second.texture);
      it = native_.erase(it);
    } else {
      ++it;
    }
  }
  std::erase_if(decoded_, [&](const auto& d) { return frame_ - d.second.used > kKeepFrames; });
#ifdef __GLIBC__
  // Tiles and pictures let go leave holes in the heap, counted against the game until handed back.
  if (released_ > kTrimBytes) {
    malloc_trim(0);
    released_ = 0;
  }
#endif
  // A picture kept for its tiles is read again only where the next tiles need it.
  for (auto& [name, d] : decoded_)
    if (d.used == frame_) PictureLoader::ReleasePages(*d.surface);
  // Last, because each test above compares against the frame just drawn.
  ++frame_;
}

}  // namespace pelluvia
