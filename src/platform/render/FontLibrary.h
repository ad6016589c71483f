// The CJK font found on the system (Noto Sans CJK from fonts-noto-cjk): each face is opened once,
// on a worker thread while the window starts, and resized for each text drawn (opening the large
// collection costs milliseconds; changing the size does not).
#pragma once
#include <SDL_ttf.h>

#include <future>
#include <string>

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

  // The face set to `pixelSize`; null only if the file cannot be opened. Valid until the next call.
  TTF_Font* Get(int pixelSize, bool bold);

 private:
  struct Face {
    std::future<TTF_Font*> opening;
    TTF_Font* font = nullptr;
    bool ready = false;
    int size = 0;
  };
  std::string regular_, bold_;
  Face faces_[2];
};

}  // namespace pelluvia
