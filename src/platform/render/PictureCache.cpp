#include "platform/render/PictureCache.h"

#include <spdlog/spdlog.h>

namespace pelluvia {

namespace {
bool AllOpaque(const SDL_Surface& s) {
  if (!s.format->Amask) return true;
  for (int y = 0; y < s.h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s.pixels) + y * s.pitch);
    for (int x = 0; x < s.w; ++x)
      if ((row[x] & s.format->Amask) != s.format->Amask) return false;
  }
  return true;
}
}  // namespace

PictureCache::~PictureCache() {
  for (auto& [name, t] : loaded_)
    if (t) SDL_DestroyTexture(t);
}

SDL_Texture* PictureCache::Get(const std::string& name) {
  if (auto it = loaded_.find(name); it != loaded_.end()) return it->second;
  SDL_Texture* t = nullptr;
  if (loader_.Has(name)) {
    std::string error;
    LoadedSurface s = loader_.Load(name, error);
    if (s) {
      t = SDL_CreateTextureFromSurface(renderer_, s.get());
      if (!t) error = SDL_GetError();
      else if (AllOpaque(*s)) opaque_.insert(t);
    }
    if (!t) spdlog::error("cannot load the picture {}: {}", name, error);
    else SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  } else if (missing_.insert(name).second) {
    spdlog::warn("no picture named {}", name);
  }
  loaded_[name] = t;
  return t;
}

}  // namespace pelluvia
