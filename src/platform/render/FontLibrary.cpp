#include "platform/render/FontLibrary.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "platform/Threads.h"

namespace pelluvia {

namespace {
// Without threads (the browser) a face opens when it is first asked for.
constexpr auto kOpening = kHasThreads ? std::launch::async : std::launch::deferred;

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

namespace {
const char* const kFallbackRoot = "/usr/share/fonts/truetype/";

// Has a picture of its own: not a control (line breaks) nor a joiner or variation selector.
bool Visible(char32_t c) {
  return c >= 0x20 && !(c >= 0x7F && c < 0xA0) && !(c >= 0x200B && c <= 0x200F) && !(c >= 0x2060 && c <= 0x206F) &&
         !(c >= 0xFE00 && c <= 0xFE0F) && c != 0xFEFF;
}
}  // namespace

FontLibrary::FontLibrary(FontFiles files) : fallbackRoot_(files.fallbackRoot.empty() ? kFallbackRoot : files.fallbackRoot) {
  fallbacks_ = {
      {"noto/NotoSansHebrew-Regular.ttf", "Hebr", true},      {"noto/NotoSansArabic-Regular.ttf", "Arab", true},
      {"noto/NotoSansThai-Regular.ttf", "Thai", false},       {"noto/NotoSansDevanagari-Regular.ttf", "Deva", false},
      {"noto/NotoSansBengali-Regular.ttf", "Beng", false},    {"noto/NotoSansTamil-Regular.ttf", "Taml", false},
      {"noto/NotoSansGeorgian-Regular.ttf", "Geor", false},   {"noto/NotoSansArmenian-Regular.ttf", "Armn", false},
      {"noto/NotoSansEthiopic-Regular.ttf", "Ethi", false},   {"noto/NotoSansKhmer-Regular.ttf", "Khmr", false},
      {"noto/NotoSansMyanmar-Regular.ttf", "Mymr", false},    {"noto/NotoSansSinhala-Regular.ttf", "Sinh", false},
      {"noto/NotoSansLao-Regular.ttf", "Laoo", false},        {"noto/NotoSans-Regular.ttf", "Zyyy", false},
      {"noto/NotoColorEmoji.ttf", "Zsye", false},             {"ancient-scripts/Symbola_hint.ttf", "Zsym", false},
  };
  regular_ = files.regular.empty() ? FindCjkFont(false) : files.regular;
  if (regular_.empty())
    throw std::runtime_error(
        "no Japanese font found (NotoSansCJK-Regular.ttc); install the Debian package fonts-noto-cjk "
        "or set PELLUVIA_FONT to a font file");
  bold_ = files.bold.empty() ? FindCjkFont(true) : files.bold;
  if (bold_.empty()) bold_ = regular_;
  if (!TTF_WasInit() && TTF_Init() != 0) throw std::runtime_error(std::string("SDL_ttf: ") + TTF_GetError());
  // Face 0 of the collection is the Japanese one. Nothing else touches SDL_ttf until Get() waits.
  faces_[0].opening = std::async(kOpening, [path = regular_] { return TTF_OpenFontIndex(path.c_str(), 24, 0); });
  faces_[1].opening = std::async(kOpening, [path = bold_] { return TTF_OpenFontIndex(path.c_str(), 24, 0); });
  faces_[0].started = faces_[1].started = kHasThreads;
}

FontLibrary::~FontLibrary() {
  for (Fallback& f : fallbacks_)
    if (f.font) TTF_CloseFont(f.font);
  for (Face& f : faces_) {
    if (!f.ready && f.started && f.opening.valid()) f.font = f.opening.get();  // one not begun is dropped
    if (f.font) TTF_CloseFont(f.font);
  }
}

std::future<TTF_Font*> FontLibrary::OpenLater(const std::string& path) {
  return std::async(std::launch::deferred, [path] { return TTF_OpenFontIndex(path.c_str(), 24, 0); });
}

TTF_Font* FontLibrary::Get(int pixelSize, bool bold) {
  Face& f = faces_[bold ? 1 : 0];
  f.lastUse = Clock::now();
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

bool FontLibrary::CloseIdle(Clock::time_point now) {
  bool closed = false;
  for (int i = 0; i < 2; ++i) {
    Face& f = faces_[i];
    // One opened at the start and never asked for is as idle as one unused since.
    const bool opened = f.ready ? f.font != nullptr : f.started && f.opening.valid();
    if (!opened || now - f.lastUse < kIdleClose) continue;
    if (!f.ready) f.font = f.opening.get();
    if (f.font) TTF_CloseFont(f.font);
    f = Face{};
    f.opening = OpenLater(i ? bold_ : regular_);
    closed = true;
  }
  for (Fallback& f : fallbacks_) {
    if (!f.font || now - f.lastUse < kIdleClose) continue;
    TTF_CloseFont(f.font);
    f.font = nullptr;
    f.tried = false;  // opened again by the next character that needs it (faceOf_ still says which)
    closed = true;
  }
  return closed;
}

TTF_Font* FontLibrary::OpenFallback(Fallback& f) {
  f.lastUse = Clock::now();
  if (f.tried) return f.font;
  f.tried = true;
  const std::string path = fallbackRoot_ + f.file;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
  // A colour emoji face has one fixed size: index 0 of its sizes.
  f.font = TTF_OpenFont(path.c_str(), 0);
  // A face that is not scalable keeps its one size whatever is asked: far taller than 24 px.
  if (f.font && TTF_SetFontSize(f.font, 24) == 0) f.bitmap = TTF_FontHeight(f.font) > 60;
  if (!f.font) spdlog::warn("cannot open the font {}: {}", path, TTF_GetError());
  else TTF_SetFontHinting(f.font, TTF_HINTING_LIGHT);
  return f.font;
}

int FontLibrary::FaceFor(char32_t c, bool bold) {
  // A line break or other control has no picture in any face: no use opening each to look.
  if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return 0;
  if (auto it = faceOf_.find(c); it != faceOf_.end()) return it->second;
  int face = 0;
  TTF_Font* primary = Get(24, bold);
  if (primary && !TTF_GlyphIsProvided32(primary, c)) {
    for (size_t i = 0; i < fallbacks_.size(); ++i)
      if (TTF_Font* f = OpenFallback(fallbacks_[i]); f && TTF_GlyphIsProvided32(f, c)) {
        face = static_cast<int>(i) + 1;
        break;
      }
  }
  faceOf_[c] = face;
  if (face == 0 && primary && onMissingGlyph && Visible(c) && !TTF_GlyphIsProvided32(primary, c)) onMissingGlyph();
  return face;
}

void FontLibrary::ReplaceCjkFaces(const std::string& regular, const std::string& bold) {
  for (Face& f : faces_) {
    if (!f.ready && f.started && f.opening.valid()) f.font = f.opening.get();  // one not begun is dropped
    if (f.font) TTF_CloseFont(f.font);
    f = Face{};
  }
  regular_ = regular;
  bold_ = bold.empty() ? regular : bold;
  faces_[0].opening = OpenLater(regular_);
  faces_[1].opening = OpenLater(bold_);
  faceOf_.clear();
  ++generation_;
}

void FontLibrary::LookAgainForFallbacks() {
  for (Fallback& f : fallbacks_)
    if (!f.font) f.tried = false;
  faceOf_.clear();
  ++generation_;
}

TTF_Font* FontLibrary::FaceAt(int face, int pixelSize, bool bold) {
  if (face <= 0) return Get(pixelSize, bold);
  Fallback& f = fallbacks_[static_cast<size_t>(face - 1)];
  TTF_Font* font = OpenFallback(f);
  if (font && !f.bitmap) TTF_SetFontSize(font, std::max(pixelSize, 1));
  return font;
}

}  // namespace pelluvia
