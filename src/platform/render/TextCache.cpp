/*
 * Keeps one entry per key, holding the white texture, its pixels in memory and up to two tinted
 * copies. Get marks the entry used and redraws it when the text, its layout or the fonts'
 * generation changed; Tinted then works from what Get left under that key, so Get comes first.
 * Sweep, run between frames, releases what Get was not asked for since the last one. The entries
 * own their textures.
 */
#include "platform/render/TextCache.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/render/LineBreak.h"
#include "platform/render/SweepUnused.h"

namespace pelluvia {

TextCache::~TextCache() {
  for (auto& [key, e] : entries_) Release(e);
}

// Leaves the entry empty but usable, so Render can fill it again. The string and layout fields
// stay, since Render reads them after this call.
void TextCache::Release(Entry& e) {
  if (e.tex.texture) SDL_DestroyTexture(e.tex.texture);
  e.tex = {};
  for (auto& t : e.tints) {
    if (t.texture) SDL_DestroyTexture(t.texture);
    t = {};
  }
  e.pixels.clear();
}

SDL_Texture* TextCache::Tinted(const void* key, SDL_Color tint) {
  auto it = entries_.find(key);
  if (it == entries_.end() || !it->second.tex.texture) return nullptr;
  Entry& e = it->second;
  // The bitwise and is 255 only if all four channels are 255: plain opaque white needs no copy.
  if ((tint.r & tint.g & tint.b & tint.a) == 255) return e.tex.texture;
  const Uint32 rgba = Uint32{tint.r} << 24 | Uint32{tint.g} << 16 | Uint32{tint.b} << 8 | tint.a;
  for (auto& t : e.tints)
    if (t.texture && t.rgba == rgba) return t.texture;
  // The pixels are missing when their conversion failed in Render, and then there is nothing to
  // tint.
  if (e.pixels.size() != static_cast<size_t>(e.tex.width) * static_cast<size_t>(e.tex.height)) return nullptr;
  Entry::Tint& slot = e.tints[e.nextTint];
  // The slots take turns by when they were made; finding a tint above does not change the turn. A
  // third tint replaces the first, and the texture returned for it earlier is destroyed.
  e.nextTint = (e.nextTint + 1) % 2;
  if (slot.texture) SDL_DestroyTexture(slot.texture);
  slot = {rgba, SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, e.tex.width, e.tex.height)};
  if (!slot.texture) return nullptr;
  // As SDL modulates: each channel times the tint's, over 255, rounded down.
  std::vector<Uint32> tinted(e.pixels.size());
  for (size_t i = 0; i < tinted.size(); ++i) {
    const Uint32 p = e.pixels[i];
    // A channel of 200 under a tint of 128 gives 25600 / 255 = 100.
    tinted[i] = ((p >> 24) * tint.a / 255) << 24 | (((p >> 16) & 0xFF) * tint.r / 255) << 16 |
                (((p >> 8) & 0xFF) * tint.g / 255) << 8 | (p & 0xFF) * tint.b / 255;
  }
  SDL_UpdateTexture(slot.texture, nullptr, tinted.data(), e.tex.width * 4);
  SDL_SetTextureBlendMode(slot.texture, SDL_BLENDMODE_BLEND);
  return slot.texture;
}

const TextTexture& TextCache::Get(const void* key, unsigned long long revision, const std::string& text,
                                  int pixelSize, int wrapWidth, bool bold, TextFit fit, bool centred) {
  auto [it, fresh] = entries_.try_emplace(key);
  Entry& e = it->second;
  e.used = true;
  // The revision says when to look; the string decides, so a widget whose text was assigned
  // directly, or a new widget at a freed one's address, is never shown stale.
  const bool same = !fresh && e.pixelSize == pixelSize && e.wrapWidth == wrapWidth && e.bold == bold && e.fit == fit &&
                    e.centred == centred &&
                    e.fontGeneration == fonts_.generation() &&
                    (e.revision == revision ? e.text.size() == text.size() : true) && e.text == text;
  // Stored even when nothing else changed, so a new revision with the same string costs no redraw.
  e.revision = revision;
  if (same) return e.tex;
  e.text = text;
  e.pixelSize = pixelSize;
  e.wrapWidth = wrapWidth;
  e.bold = bold;
  e.fit = fit;
  e.centred = centred;
  e.fontGeneration = fonts_.generation();
  // The fields are set before drawing, so a text that cannot be drawn is not tried again each
  // frame, but only once one of them changes.
  Render(e);
  return e.tex;
}

namespace {
// The widest of the text's lines.
int Widest(std::string_view text, const std::function<int(std::string_view)>& measure) {
  int widest = 0;
  for (;;) {
    const size_t nl = text.find('\n');
    widest = std::max(widest, measure(text.substr(0, nl)));
    if (nl == std::string_view::npos) return widest;
    text.remove_prefix(nl + 1);
  }
}

// Code point boundaries of `s` (the byte offsets where each one starts), and its end.
std::vector<size_t> Boundaries(std::string_view s) {
  std::vector<size_t> at;
  // Bytes of the form 10xxxxxx continue a code point. For "a€" the offsets are 0, 1 and the end,
  // 4.
  for (size_t i = 0; i < s.size(); ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) at.push_back(i);
  at.push_back(s.size());
  return at;
}
}  // namespace

void TextCache::Render(Entry& e) {
  Release(e);
  if (e.text.empty()) return;
  ++renders_;
  int px = e.pixelSize;
  auto measure = [&](std::string_view part) { return runs_.Width(part, px, e.bold); };
  // Wrapped by our own rules (SDL_ttf would start a line with "。"); drawing then breaks only at
  // the line breaks.
  std::string lines = e.text;
  if (e.wrapWidth > 0) {
    if (e.fit == TextFit::Ellipsis) {
      std::string line = e.text;
      // An ellipsis text is kept to a single line.
      std::replace(line.begin(), line.end(), '\n', ' ');
      lines = line;
      if (measure(line) > e.wrapWidth) {
        // The longest beginning that fits with the ellipsis after it.
        const auto at = Boundaries(line);
        size_t lo = 0, hi = at.size() - 1;
        while (lo < hi) {
          // Searches for how many code points to keep. Rounding up makes mid greater than lo, so
          // lo = mid always moves on and the loop ends. With four code points the first try keeps
          // 2. If none fits, lo stays 0 and the ellipsis stands alone.
          const size_t mid = (lo + hi + 1) / 2;
          if (measure(line.substr(0, at[mid]) + "…") <= e.wrapWidth) lo = mid;
          else hi = mid - 1;
        }
        lines = line.substr(0, at[lo]) + "…";
      }
    } else {
      if (e.fit == TextFit::Shrink) {
        const int widest = Widest(e.text, measure);
        if (widest > e.wrapWidth)
          px = std::max((e.pixelSize * 3 + 4) / 5, static_cast<int>(std::floor(static_cast<double>(px) * e.wrapWidth / widest)));
      }
      // measure holds px by reference, so this measures at the shrunk size: a text still too wide
      // at the smallest size, or through rounding, is wrapped as well.
      if (e.fit == TextFit::Wrap || Widest(e.text, measure) > e.wrapWidth) lines = BreakLines(e.text, e.wrapWidth, measure, true);
    }
  }
  SDL_Surface* s = runs_.Draw(lines, px, e.bold, e.centred);
  if (!s) {
    spdlog::error("cannot draw the text \"{}\": {}", e.text, TTF_GetError());
    return;
  }
  e.tex.texture = SDL_CreateTextureFromSurface(renderer_, s);
  e.tex.width = s->w;
  e.tex.height = s->h;
  if (SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0)) {
    e.pixels.resize(static_cast<size_t>(argb->w) * static_cast<size_t>(argb->h));
    // Copied row by row because a surface's pitch may be longer than its pixels, while Tinted
    // expects rows packed at width * 4 bytes.
    for (int y = 0; y < argb->h; ++y)
      std::memcpy(e.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(argb->w),
                  static_cast<const Uint8*>(argb->pixels) + static_cast<ptrdiff_t>(y) * argb->pitch,
                  static_cast<size_t>(argb->w) * 4);
    SDL_FreeSurface(argb);
  }
  SDL_FreeSurface(s);
  if (e.tex.texture) SDL_SetTextureBlendMode(e.tex.texture, SDL_BLENDMODE_BLEND);
}

void TextCache::Sweep() {
  SweepUnused(entries_, [](Entry& e) { Release(e); });
}

}  // namespace pelluvia
