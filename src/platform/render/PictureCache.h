// Pictures by name as textures of one renderer: each is made from the loader's decoded picture on
// first use and kept. A picture with sizes made beside it ("NAME@SIZE", the creature's frames) is
// drawn from the one nearest its size on screen; those are dropped again a few seconds after
// their last use, so a creature that grew or a window that shrank does not keep a set it left.
#pragma once
#include <SDL.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/render/PictureLoader.h"

namespace pelluvia {

// A texture for a picture drawn at some size: it covers the centred `cover` share (width,
// height) of the picture's nominal square; 1, 1 for an ordinary picture.
struct SizedTexture {
  SDL_Texture* texture = nullptr;
  float coverW = 1, coverH = 1;
  bool sized = false;  // the picture has sizes made for drawing: always sample it smoothly
};

class PictureCache {
 public:
  PictureCache(SDL_Renderer* renderer, PictureLoader& loader) : renderer_(renderer), loader_(loader) {}
  ~PictureCache();
  PictureCache(const PictureCache&) = delete;
  PictureCache& operator=(const PictureCache&) = delete;

  // Null when there is no such picture (logged once per name).
  SDL_Texture* Get(const std::string& name);
  // `name` as drawn `drawnPixels` wide (the larger side of its nominal square on screen): the
  // smallest size made that is at least 0.8 of that, else the largest.
  SizedTexture ForSize(const std::string& name, float drawnPixels);
  bool Has(const std::string& name) const { return loader_.Has(name); }
  // Every pixel of the picture is opaque: drawn untinted by alpha, blending it would change nothing.
  bool IsOpaque(SDL_Texture* t) const { return opaque_.count(t) > 0; }
  // Once a frame: drops the sized textures not drawn for a while.
  void Sweep();
  size_t sizedCount() const { return sized_.size(); }

 private:
  SDL_Texture* Load(const std::string& name);
  struct Sizes {
    std::vector<int> made;  // besides the base picture, ascending
    int base = 0;           // the base picture's width
  };
  struct Sized {
    SDL_Texture* texture = nullptr;
    long long lastUse = 0;
  };
  SDL_Renderer* renderer_;
  PictureLoader& loader_;
  std::map<std::string, SDL_Texture*> loaded_;
  std::map<std::string, Sizes> sizes_;
  std::map<std::string, Sized> sized_;
  std::set<std::string> missing_;
  std::set<SDL_Texture*> opaque_;
  long long draws_ = 0;
};

}  // namespace pelluvia
