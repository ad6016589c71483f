#include "platform/render/PictureCache.h"

#include <SDL_image.h>
#include <spdlog/spdlog.h>

namespace pelluvia {

PictureCache::PictureCache(SDL_Renderer* renderer, const std::filesystem::path& assetRoot) : renderer_(renderer) {
  std::error_code ec;
  const auto dir = assetRoot / "Sprites";
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec); !ec && it != decltype(it){};
       it.increment(ec)) {
    if (it->is_regular_file(ec) && it->path().extension() == ".png")
      files_.try_emplace(it->path().stem().string(), it->path());
  }
  if (files_.empty()) spdlog::warn("no pictures under {}", dir.string());
}

PictureCache::~PictureCache() {
  for (auto& [name, t] : loaded_)
    if (t) SDL_DestroyTexture(t);
}

SDL_Texture* PictureCache::Get(const std::string& name) {
  if (auto it = loaded_.find(name); it != loaded_.end()) return it->second;
  SDL_Texture* t = nullptr;
  if (auto f = files_.find(name); f != files_.end()) {
    t = IMG_LoadTexture(renderer_, f->second.c_str());
    if (!t) spdlog::error("cannot load the picture {}: {}", f->second.string(), IMG_GetError());
    else SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  } else if (missing_.insert(name).second) {
    spdlog::warn("no picture named {}", name);
  }
  loaded_[name] = t;
  return t;
}

}  // namespace pelluvia
