// Text drawn once into a texture and kept until its string, size or wrap width changes; each
// frame's unused entries are dropped. Textures are white; callers tint them with colour mods.
#pragma once
#include <SDL.h>

#include <string>
#include <unordered_map>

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
                         int wrapWidth, bool bold, TextFit fit = TextFit::Wrap);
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
    bool used = true;
  };
  void Render(Entry& e);

  SDL_Renderer* renderer_;
  FontLibrary& fonts_;
  TextRuns runs_;
  std::unordered_map<const void*, Entry> entries_;
  long long renders_ = 0;
};

}  // namespace pelluvia
