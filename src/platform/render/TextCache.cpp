#include "platform/render/TextCache.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "platform/render/LineBreak.h"
#include "platform/render/SweepUnused.h"

namespace pelluvia {

TextCache::~TextCache() {
  for (auto& [key, e] : entries_)
    if (e.tex.texture) SDL_DestroyTexture(e.tex.texture);
}

const TextTexture& TextCache::Get(const void* key, unsigned long long revision, const std::string& text,
                                  int pixelSize, int wrapWidth, bool bold, TextFit fit) {
  auto [it, fresh] = entries_.try_emplace(key);
  Entry& e = it->second;
  e.used = true;
  // The revision says when to look; the string decides, so a widget whose text was assigned
  // directly, or a new widget at a freed one's address, is never shown stale.
  const bool same = !fresh && e.pixelSize == pixelSize && e.wrapWidth == wrapWidth && e.bold == bold && e.fit == fit &&
                    (e.revision == revision ? e.text.size() == text.size() : true) && e.text == text;
  e.revision = revision;
  if (same) return e.tex;
  e.text = text;
  e.pixelSize = pixelSize;
  e.wrapWidth = wrapWidth;
  e.bold = bold;
  e.fit = fit;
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
  for (size_t i = 0; i < s.size(); ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) at.push_back(i);
  at.push_back(s.size());
  return at;
}
}  // namespace

void TextCache::Render(Entry& e) {
  if (e.tex.texture) SDL_DestroyTexture(e.tex.texture);
  e.tex = {};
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
      std::replace(line.begin(), line.end(), '\n', ' ');
      lines = line;
      if (measure(line) > e.wrapWidth) {
        // The longest beginning that fits with the ellipsis after it.
        const auto at = Boundaries(line);
        size_t lo = 0, hi = at.size() - 1;
        while (lo < hi) {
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
      if (e.fit == TextFit::Wrap || Widest(e.text, measure) > e.wrapWidth) lines = BreakLines(e.text, e.wrapWidth, measure, true);
    }
  }
  SDL_Surface* s = runs_.Draw(lines, px, e.bold);
  if (!s) {
    spdlog::error("cannot draw the text \"{}\": {}", e.text, TTF_GetError());
    return;
  }
  e.tex.texture = SDL_CreateTextureFromSurface(renderer_, s);
  e.tex.width = s->w;
  e.tex.height = s->h;
  SDL_FreeSurface(s);
  if (e.tex.texture) SDL_SetTextureBlendMode(e.tex.texture, SDL_BLENDMODE_BLEND);
}

void TextCache::Sweep() {
  SweepUnused(entries_, [](Entry& e) {
    if (e.tex.texture) SDL_DestroyTexture(e.tex.texture);
  });
}

}  // namespace pelluvia
