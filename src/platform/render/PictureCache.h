// Pictures by name as textures of one renderer: each is made from the loader's decoded picture on
// first use and kept.
#pragma once
#include <SDL.h>

#include <map>
#include <set>
#include <string>

#include "platform/render/PictureLoader.h"

namespace pelluvia {

class PictureCache {
 public:
  PictureCache(SDL_Renderer* renderer, PictureLoader& loader) : renderer_(renderer), loader_(loader) {}
  ~PictureCache();
  PictureCache(const PictureCache&) = delete;
  PictureCache& operator=(const PictureCache&) = delete;

  // Null when there is no such picture (logged once per name).
  SDL_Texture* Get(const std::string& name);
  bool Has(const std::string& name) const { return loader_.Has(name); }
  // Every pixel of the picture is opaque: drawn untinted by alpha, blending it would change nothing.
  bool IsOpaque(SDL_Texture* t) const { return opaque_.count(t) > 0; }

 private:
  SDL_Renderer* renderer_;
  PictureLoader& loader_;
  std::map<std::string, SDL_Texture*> loaded_;
  std::set<std::string> missing_;
  std::set<SDL_Texture*> opaque_;
};

}  // namespace pelluvia
