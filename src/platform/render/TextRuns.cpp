#include "platform/render/TextRuns.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace pelluvia {

namespace {
// The next code point of `s` from `i` (moved past it); a broken byte reads as itself.
char32_t NextCodePoint(std::string_view s, size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  const size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
  const size_t len = std::min(n, s.size() - i);
  char32_t c = len == 1 ? b : b & (0x7F >> len);
  for (size_t k = 1; k < len; ++k) c = c << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += len;
  return c;
}

// Characters that belong to the one before them: marks, joiners, variation selectors, skin tones,
// emoji tags. They stay in its run, so the sequence is shaped as one.
bool Joins(char32_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x0591 && c <= 0x05C7) || (c >= 0x064B && c <= 0x065F) ||
         c == 0x0670 || c == 0x200C || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0x1F3FB && c <= 0x1F3FF) ||
         (c >= 0xE0020 && c <= 0xE007F) || c == 0x20E3;
}

// Spaces, digits and common punctuation read in the run they stand in when its face has them.
bool Neutral(char32_t c) { return c < 0x80 && !((c | 0x20) >= 'a' && (c | 0x20) <= 'z'); }

void CopyOver(SDL_Surface* src, SDL_Surface* dst, int x, int y) {
  // Runs do not overlap but may touch: the larger coverage of the two wins, so no edge darkens.
  for (int sy = 0; sy < src->h; ++sy) {
    const int ty = y + sy;
    if (ty < 0 || ty >= dst->h) continue;
    const auto* s = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) + sy * src->pitch);
    auto* d = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + ty * dst->pitch);
    for (int sx = 0; sx < src->w; ++sx) {
      const int tx = x + sx;
      if (tx < 0 || tx >= dst->w) continue;
      if ((s[sx] >> 24) > (d[tx] >> 24)) d[tx] = s[sx];
    }
  }
}
}  // namespace

bool TextRuns::PrimaryOnly(std::string_view text, bool bold) {
  for (size_t i = 0; i < text.size();)
    if (fonts_.FaceFor(NextCodePoint(text, i), bold) != 0) return false;
  return true;
}

std::vector<TextRuns::Run> TextRuns::Split(std::string_view line, bool bold) {
  std::vector<Run> runs;
  for (size_t i = 0; i < line.size();) {
    const size_t start = i;
    const char32_t c = NextCodePoint(line, i);
    const std::string_view bytes = line.substr(start, i - start);
    int face = fonts_.FaceFor(c, bold);
    if (!runs.empty()) {
      Run& last = runs.back();
      TTF_Font* lastFont = fonts_.FaceAt(last.face, 24, bold);
      const FontLibrary::Fallback* lastFace = fonts_.FallbackOf(last.face);
      // Not into an emoji run: its spaces are as wide as its pictures.
      const bool stays = Joins(c) || (Neutral(c) && lastFont && !(lastFace && lastFace->bitmap) &&
                                      TTF_GlyphIsProvided32(lastFont, c));
      if (stays || face == last.face) {
        last.text.append(bytes);
        continue;
      }
    }
    runs.push_back({std::string(bytes), face});
  }
  return runs;
}

float TextRuns::BitmapScale(TTF_Font* font, int pixelSize) const {
  // Emoji about as tall as the letters around them.
  const int h = TTF_FontHeight(font);
  return h > 0 ? pixelSize * 1.2f / static_cast<float>(h) : 1.0f;
}

int TextRuns::RunWidth(const Run& run, int pixelSize, bool bold) {
  TTF_Font* font = fonts_.FaceAt(run.face, pixelSize, bold);
  if (!font) return 0;
  const FontLibrary::Fallback* f = fonts_.FallbackOf(run.face);
  TTF_SetFontDirection(font, f && f->rightToLeft ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
  if (f) TTF_SetFontScriptName(font, f->script);
  int w = 0;
  TTF_SizeUTF8(font, run.text.c_str(), &w, nullptr);
  return f && f->bitmap ? static_cast<int>(std::lround(w * BitmapScale(font, pixelSize))) : w;
}

int TextRuns::Width(std::string_view line, int pixelSize, bool bold) {
  if (PrimaryOnly(line, bold)) {
    TTF_Font* font = fonts_.Get(pixelSize, bold);
    int w = 0;
    if (font) TTF_SizeUTF8(font, std::string(line).c_str(), &w, nullptr);
    return w;
  }
  int w = 0;
  for (const Run& r : Split(line, bold)) w += RunWidth(r, pixelSize, bold);
  return w;
}

SDL_Surface* TextRuns::DrawRun(const Run& run, int pixelSize, bool bold) {
  TTF_Font* font = fonts_.FaceAt(run.face, pixelSize, bold);
  if (!font) return nullptr;
  const FontLibrary::Fallback* f = fonts_.FallbackOf(run.face);
  TTF_SetFontDirection(font, f && f->rightToLeft ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
  if (f) TTF_SetFontScriptName(font, f->script);
  SDL_Surface* drawn = TTF_RenderUTF8_Blended(font, run.text.c_str(), SDL_Color{255, 255, 255, 255});
  if (!drawn) return nullptr;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(drawn);
  if (!argb || !f || !f->bitmap) return argb;
  const float k = BitmapScale(font, pixelSize);
  SDL_Surface* scaled = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, static_cast<int>(std::lround(argb->w * k))),
                                                       std::max(1, static_cast<int>(std::lround(argb->h * k))), 32,
                                                       SDL_PIXELFORMAT_ARGB8888);
  if (scaled) SDL_SoftStretchLinear(argb, nullptr, scaled, nullptr);
  SDL_FreeSurface(argb);
  return scaled;
}

SDL_Surface* TextRuns::Draw(const std::string& text, int pixelSize, bool bold, bool centred) {
  if (text.empty()) return nullptr;
  // Finding faces resizes the shared CJK face: sizes are set after all the looking up.
  const bool primaryOnly = PrimaryOnly(text, bold);
  std::vector<std::vector<Run>> lines;
  if (!primaryOnly)
    for (std::string_view rest(text);;) {
      const size_t nl = rest.find('\n');
      lines.push_back(Split(rest.substr(0, nl), bold));
      if (nl == std::string_view::npos) break;
      rest.remove_prefix(nl + 1);
    }
  TTF_Font* primary = fonts_.Get(pixelSize, bold);
  if (!primary) return nullptr;
  if (primaryOnly) {
    TTF_SetFontWrappedAlign(primary, centred ? TTF_WRAPPED_ALIGN_CENTER : TTF_WRAPPED_ALIGN_LEFT);
    return TTF_RenderUTF8_Blended_Wrapped(primary, text.c_str(), SDL_Color{255, 255, 255, 255}, 0);
  }

  struct Placed {
    SDL_Surface* surface;
    int x, y;
    size_t line;
  };
  std::vector<Placed> placed;
  std::vector<int> lineWidths(lines.size(), 0);
  const int skip = TTF_FontLineSkip(primary), ascent = TTF_FontAscent(primary), height = TTF_FontHeight(primary);
  int width = 1;
  for (size_t n = 0; n < lines.size(); ++n) {
    std::vector<Run>& runs = lines[n];
    // A line that begins in a right-to-left script reads from the right: its runs go in reverse.
    // Elsewhere, neighbouring right-to-left runs (Hebrew then Arabic) read from the right as one.
    auto rtl = [&](const Run& r) {
      const FontLibrary::Fallback* f = fonts_.FallbackOf(r.face);
      return f && f->rightToLeft;
    };
    if (!runs.empty() && rtl(runs.front())) {
      std::reverse(runs.begin(), runs.end());
    } else {
      for (auto from = runs.begin(); from != runs.end();) {
        auto to = from;
        while (to != runs.end() && rtl(*to)) ++to;
        if (to - from > 1) std::reverse(from, to);
        from = to == from ? to + 1 : to;
      }
    }
    int x = 0;
    for (const Run& r : runs) {
      SDL_Surface* s = DrawRun(r, pixelSize, bold);
      if (!s) continue;
      TTF_Font* font = fonts_.FaceAt(r.face, pixelSize, bold);
      const FontLibrary::Fallback* f = fonts_.FallbackOf(r.face);
      // Baselines meet; a scaled emoji sits centred on the line instead.
      int y = static_cast<int>(n) * skip;
      if (f && f->bitmap) y += (height - s->h) / 2;
      else if (font) y += ascent - TTF_FontAscent(font);
      placed.push_back({s, x, y, n});
      x += s->w;
    }
    lineWidths[n] = x;
    width = std::max(width, x);
  }
  const int lineCount = static_cast<int>(lines.size());
  SDL_Surface* out =
      SDL_CreateRGBSurfaceWithFormat(0, width, (lineCount - 1) * skip + height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (out) SDL_FillRect(out, nullptr, 0);
  for (const Placed& p : placed) {
    const int indent = centred ? (width - lineWidths[p.line]) / 2 : 0;
    if (out) CopyOver(p.surface, out, p.x + indent, p.y);
    SDL_FreeSurface(p.surface);
  }
  return out;
}

}  // namespace pelluvia
