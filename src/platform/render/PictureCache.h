// Pictures by name: every PNG under the asset folder's Sprites/ (subfolders included) is known by
// its file name without ".png"; each is loaded into a texture on first use and kept.
#pragma once
#include <SDL.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace pelluvia {

class PictureCache {
 public:
  PictureCache(SDL_Renderer* renderer, const std::filesystem::path& assetRoot);
  ~PictureCache();
  PictureCache(const PictureCache&) = delete;
  PictureCache& operator=(const PictureCache&) = delete;

  // Null when there is no such picture (logged once per name).
  SDL_Texture* Get(const std::string& name);
  bool Has(const std::string& name) const { return files_.count(name) > 0; }

 private:
  SDL_Renderer* renderer_;
  std::map<std::string, std::filesystem::path> files_;
  std::map<std::string, SDL_Texture*> loaded_;
  std::set<std::string> missing_;
};

}  // namespace pelluvia
