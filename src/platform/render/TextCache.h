// Text drawn once into a texture and kept until its string, size or wrap width changes; each
// frame's unused entries are dropped. Textures are white; a text drawn in a colour or faded is
// drawn from a copy with the colour and alpha in its pixels (Tinted), which the software renderer
// copies several times faster than it tints one.
#pragma once
#include <SDL.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Widgets.h"
#include "platform/render/FontLibrary.h"
#include "platform/render/TextRuns.h"

namespace pelluvia {

struct TextTexture {
  SDL_Texture* texture = nullptr;  // null for an empty string
  int width = 0, height = 0;
};

class TextCache {
 public:
  TextCache(SDL_Renderer* renderer, FontLibrary& fonts) : renderer_(renderer), fonts_(fonts), runs_(fonts) {}
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // `key` names the thing drawn (a text widget, a dialog line); `revision` is its change
  // counter: the same revision and string reuse the texture. wrap 0 breaks at newlines only;
  // otherwise a text wider than `wrapWidth` wraps, shrinks or ends in "…" as `fit` says.
  const TextTexture& Get(const void* key, unsigned long long revision, const std::string& text, int pixelSize,
                         int wrapWidth, bool bold, TextFit fit = TextFit::Wrap, bool centred = false);
  // The text last got under `key` with `tint` (colour and alpha) multiplied in; the white texture
  // for white. Null when there is none.
  SDL_Texture* Tinted(const void* key, SDL_Color tint);
  // Width in pixels of one line, through the font chain.
  int Width(std::string_view line, int pixelSize, bool bold) { return runs_.Width(line, pixelSize, bold); }
  // Drops the entries not asked for since the previous call.
  void Sweep();
  long long renders() const { return renders_; }
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    TextTexture tex;
    unsigned long long revision = 0;
    std::string text;
    int pixelSize = 0, wrapWidth = 0;
    bool bold = false;
    TextFit fit = TextFit::Wrap;
    bool centred = false;  // lines centred on the widest, for a text centred in its box
    bool used = true;
    std::vector<Uint32> pixels;  // the white text, ARGB8888, for its tinted copies
    struct Tint {
      Uint32 rgba = 0;
      SDL_Texture* texture = nullptr;
    };
    Tint tints[2];  // a text and its shadow, say; the one used longest ago makes way
    int nextTint = 0;
    unsigned fontGeneration = 0;  // the fonts' generation it was drawn under
  };
  void Render(Entry& e);
  static void Release(Entry& e);

  SDL_Renderer* renderer_;
  FontLibrary& fonts_;
  TextRuns runs_;
  std::unordered_map<const void*, Entry> entries_;
  long long renders_ = 0;
};

}  // namespace pelluvia
