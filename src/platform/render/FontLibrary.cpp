#include "platform/render/FontLibrary.h"

#include <spdlog/spdlog.h>

#include <algorithm>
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
  // Face 0 of the collection is the Japanese one. Nothing else touches SDL_ttf until Get() waits.
  faces_[0].opening = std::async(std::launch::async, [path = regular_] { return TTF_OpenFontIndex(path.c_str(), 24, 0); });
  faces_[1].opening = std::async(std::launch::async, [path = bold_] { return TTF_OpenFontIndex(path.c_str(), 24, 0); });
}

FontLibrary::~FontLibrary() {
  for (Face& f : faces_) {
    if (!f.ready && f.opening.valid()) f.font = f.opening.get();
    if (f.font) TTF_CloseFont(f.font);
  }
}

TTF_Font* FontLibrary::Get(int pixelSize, bool bold) {
  Face& f = faces_[bold ? 1 : 0];
  if (!f.ready) {
    f.font = f.opening.get();
    f.ready = true;
    if (!f.font) spdlog::error("cannot open the font {}: {}", bold ? bold_ : regular_, TTF_GetError());
    else TTF_SetFontHinting(f.font, TTF_HINTING_LIGHT);
    f.size = 24;
  }
  if (!f.font) return nullptr;
  pixelSize = std::max(pixelSize, 1);
  if (f.size != pixelSize && TTF_SetFontSize(f.font, pixelSize) == 0) f.size = pixelSize;
  return f.font;
}

}  // namespace pelluvia
