#include "platform/sdl/MixerLibrary.h"

#include <spdlog/spdlog.h>

namespace pelluvia {

namespace {
template <class F>
bool Bind(void* library, const char* name, F& slot) {
  slot = reinterpret_cast<F>(SDL_LoadFunction(library, name));
  if (!slot) spdlog::warn("audio: {} is missing from SDL2_mixer", name);
  return slot != nullptr;
}

MixerApi* Open() {
  void* library = SDL_LoadObject("libSDL2_mixer-2.0.so.0");
  if (!library) {
    spdlog::warn("audio: SDL2_mixer cannot be loaded ({}); running silent", SDL_GetError());
    return nullptr;
  }
  static MixerApi api;
  bool ok = Bind(library, "Mix_Init", api.Init) & Bind(library, "Mix_Quit", api.Quit) &
            Bind(library, "Mix_OpenAudio", api.OpenAudio) & Bind(library, "Mix_CloseAudio", api.CloseAudio) &
            Bind(library, "Mix_AllocateChannels", api.AllocateChannels) &
            Bind(library, "Mix_ReserveChannels", api.ReserveChannels) & Bind(library, "Mix_QuerySpec", api.QuerySpec) &
            Bind(library, "Mix_LoadWAV_RW", api.LoadWAV_RW) & Bind(library, "Mix_FreeChunk", api.FreeChunk) &
            Bind(library, "Mix_PlayChannelTimed", api.PlayChannelTimed) & Bind(library, "Mix_Volume", api.Volume) &
            Bind(library, "Mix_HaltChannel", api.HaltChannel) & Bind(library, "Mix_Playing", api.Playing);
  if (!ok) {
    SDL_UnloadObject(library);
    return nullptr;
  }
  return &api;  // kept loaded for the life of the process
}
}  // namespace

const MixerApi* LoadMixer() {
  static const MixerApi* api = Open();
  return api;
}

}  // namespace pelluvia
