#include "platform/render/FontLibrary.h"

#include <spdlog/spdlog.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace pelluvia {

namespace {
const char* const kFontDirs[] = {"/usr/share/fonts/opentype/noto", "/usr/share/fonts/noto-cjk",
                                 "/usr/share/fonts/google-noto-cjk", "/usr/share/fonts/opentype/noto-cjk",
                                 "/usr/local/share/fonts"};
}  // namespace

std::string FindCjkFont(bool bold) {
  if (const char* given = std::getenv("PELLUVIA_FONT"); given && *given) return given;
  const char* file = bold ? "NotoSansCJK-Bold.ttc" : "NotoSansCJK-Regular.ttc";
  std::error_code ec;
  for (const char* dir : kFontDirs) {
    std::filesystem::path p = std::filesystem::path(dir) / file;
    if (std::filesystem::is_regular_file(p, ec)) return p.string();
  }
  return "";
}

FontLibrary::FontLibrary() {
  regular_ = FindCjkFont(false);
  if (regular_.empty())
    throw std::runtime_error(
        "no Japanese font found (NotoSansCJK-Regular.ttc); install the Debian package fonts-noto-cjk "
        "or set PELLUVIA_FONT to a font file");
  bold_ = FindCjkFont(true);
  if (bold_.empty()) bold_ = regular_;
  if (!TTF_WasInit() && TTF_Init() != 0) throw std::runtime_error(std::string("SDL_ttf: ") + TTF_GetError());
}

FontLibrary::~FontLibrary() {
  for (auto& [key, font] : fonts_)
    if (font) TTF_CloseFont(font);
}

TTF_Font* FontLibrary::Get(int pixelSize, bool bold) {
  if (pixelSize < 1) pixelSize = 1;
  auto key = std::make_pair(pixelSize, bold);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  // Face 0 of the collection is the Japanese one.
  TTF_Font* font = TTF_OpenFontIndex((bold ? bold_ : regular_).c_str(), pixelSize, 0);
  if (!font) spdlog::error("cannot open the font {} at {} px: {}", bold ? bold_ : regular_, pixelSize, TTF_GetError());
  else TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
  fonts_[key] = font;
  return font;
}

}  // namespace pelluvia
