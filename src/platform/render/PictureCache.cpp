#include "platform/render/PictureCache.h"

#include <spdlog/spdlog.h>

#include <algorithm>

namespace pelluvia {

namespace {
// Frames of draws a sized texture is kept after its last use: longer than the creature's
// breathing cycle, which shows each of its pictures once every two seconds.
constexpr long long kSizedKeepDraws = 300;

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
  for (auto& [name, s] : sized_)
    if (s.texture) SDL_DestroyTexture(s.texture);
}

SDL_Texture* PictureCache::Load(const std::string& name) {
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
  return t;
}

SDL_Texture* PictureCache::Get(const std::string& name) {
  if (auto it = loaded_.find(name); it != loaded_.end()) return it->second;
  return loaded_[name] = Load(name);
}

SizedTexture PictureCache::ForSize(const std::string& name, float drawnPixels) {
  SDL_Texture* base = Get(name);
  if (!base) return {};
  auto [it, fresh] = sizes_.try_emplace(name);
  Sizes& sizes = it->second;
  if (fresh) {
    sizes.made = loader_.SizesOf(name);
    SDL_QueryTexture(base, nullptr, nullptr, &sizes.base, nullptr);
  }
  if (sizes.made.empty()) return {base, 1, 1, false};
  // The base picture is one of the sizes to choose from.
  std::vector<int> all = sizes.made;
  all.insert(std::upper_bound(all.begin(), all.end(), sizes.base), sizes.base);
  int chosen = all.back();
  for (int size : all)
    if (size >= drawnPixels * 0.8f) {
      chosen = size;
      break;
    }
  if (chosen == sizes.base) return {base, 1, 1, true};
  const std::string variant = name + "@" + std::to_string(chosen);
  Sized& s = sized_[variant];
  if (!s.texture) s.texture = Load(variant);
  s.lastUse = draws_;
  if (!s.texture) return {base, 1, 1, true};
  int w = 0, h = 0;
  SDL_QueryTexture(s.texture, nullptr, nullptr, &w, &h);
  return {s.texture, static_cast<float>(w) / chosen, static_cast<float>(h) / chosen, true};
}

void PictureCache::Sweep() {
  ++draws_;
  for (auto it = sized_.begin(); it != sized_.end();) {
    if (draws_ - it->second.lastUse > kSizedKeepDraws) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = sized_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace pelluvia
