// Text through the font chain: a line is cut into runs, each drawn by the first face that has its
// characters (the CJK face, then faces of other scripts, then emoji), shaped by HarfBuzz in its
// script's direction; a line that starts in a right-to-left script lays its runs out from the
// right. Text the CJK face covers alone takes SDL_ttf's own path, as before.
#pragma once
#include <SDL.h>

#include <string>
#include <string_view>

#include "platform/render/FontLibrary.h"

namespace pelluvia {

class TextRuns {
 public:
  explicit TextRuns(FontLibrary& fonts) : fonts_(fonts) {}

  // Width in pixels of one line of text.
  int Width(std::string_view line, int pixelSize, bool bold);
  // White text on clear, lines broken at '\n', each aligned left or centred; null for an empty
  // text or when no face can draw it.
  SDL_Surface* Draw(const std::string& text, int pixelSize, bool bold, bool centred = false);

 private:
  struct Run {
    std::string text;
    int face = 0;
  };
  std::vector<Run> Split(std::string_view line, bool bold);
  bool PrimaryOnly(std::string_view text, bool bold);
  // A run's surface at its drawn size; the caller frees it.
  SDL_Surface* DrawRun(const Run& run, int pixelSize, bool bold);
  int RunWidth(const Run& run, int pixelSize, bool bold);
  float BitmapScale(TTF_Font* font, int pixelSize) const;

  FontLibrary& fonts_;
};

}  // namespace pelluvia
