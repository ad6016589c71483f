#include "platform/render/TextCache.h"

#include <spdlog/spdlog.h>

#include "platform/render/LineBreak.h"
#include "platform/render/SweepUnused.h"

namespace pelluvia {

TextCache::~TextCache() {
  for (auto& [key, e] : entries_)
    if (e.tex.texture) SDL_DestroyTexture(e.tex.texture);
}

const TextTexture& TextCache::Get(const void* key, unsigned long long revision, const std::string& text,
                                  int pixelSize, int wrapWidth, bool bold) {
  auto [it, fresh] = entries_.try_emplace(key);
  Entry& e = it->second;
  e.used = true;
  // The revision says when to look; the string decides, so a widget whose text was assigned
  // directly, or a new widget at a freed one's address, is never shown stale.
  const bool same = !fresh && e.pixelSize == pixelSize && e.wrapWidth == wrapWidth && e.bold == bold &&
                    (e.revision == revision ? e.text.size() == text.size() : true) && e.text == text;
  e.revision = revision;
  if (same) return e.tex;
  e.text = text;
  e.pixelSize = pixelSize;
  e.wrapWidth = wrapWidth;
  e.bold = bold;
  Render(e);
  return e.tex;
}

void TextCache::Render(Entry& e) {
  if (e.tex.texture) SDL_DestroyTexture(e.tex.texture);
  e.tex = {};
  if (e.text.empty()) return;
  TTF_Font* font = fonts_.Get(e.pixelSize, e.bold);
  if (!font) return;
  ++renders_;
  // Wrapped by our own rules (SDL_ttf would start a line with "。"); SDL_ttf then breaks only at
  // the line breaks.
  std::string lines = e.text;
  if (e.wrapWidth > 0)
    lines = BreakLines(e.text, e.wrapWidth, [font](std::string_view part) {
      int w = 0;
      TTF_SizeUTF8(font, std::string(part).c_str(), &w, nullptr);
      return w;
    });
  SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, lines.c_str(), SDL_Color{255, 255, 255, 255}, 0);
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
