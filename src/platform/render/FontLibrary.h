// The CJK font found on the system (Noto Sans CJK from fonts-noto-cjk), opened once per pixel size.
#pragma once
#include <SDL_ttf.h>

#include <map>
#include <string>
#include <utility>

namespace pelluvia {

// The font file, or empty when none of the usual places has it. PELLUVIA_FONT overrides.
std::string FindCjkFont(bool bold);

class FontLibrary {
 public:
  // Throws std::runtime_error naming the package fonts-noto-cjk when no font is found.
  FontLibrary();
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  TTF_Font* Get(int pixelSize, bool bold);  // null only if the file cannot be opened at that size

 private:
  std::string regular_, bold_;
  std::map<std::pair<int, bool>, TTF_Font*> fonts_;
};

}  // namespace pelluvia
