#include "platform/sdl/MixerLibrary.h"

#include <spdlog/spdlog.h>

#include "platform/DynamicLibrary.h"

namespace pelluvia {

namespace {
MixerApi* Open() {
  std::string error;
  void* library = DynamicLibrary::Open("libSDL2_mixer-2.0.so.0", error);
  if (!library) {
    spdlog::warn("audio: SDL2_mixer cannot be loaded ({}); running silent", error);
    return nullptr;
  }
  auto Bind = [library](const char* name, auto& slot) {
    return DynamicLibrary::Bind(library, "SDL2_mixer", name, slot);
  };
  static MixerApi api;
  bool ok = Bind("Mix_Init", api.Init) & Bind("Mix_Quit", api.Quit) &
            Bind("Mix_OpenAudio", api.OpenAudio) & Bind("Mix_CloseAudio", api.CloseAudio) &
            Bind("Mix_AllocateChannels", api.AllocateChannels) &
            Bind("Mix_ReserveChannels", api.ReserveChannels) & Bind("Mix_QuerySpec", api.QuerySpec) &
            Bind("Mix_LoadWAV_RW", api.LoadWAV_RW) & Bind("Mix_FreeChunk", api.FreeChunk) &
            Bind("Mix_PlayChannelTimed", api.PlayChannelTimed) & Bind("Mix_Volume", api.Volume) &
            Bind("Mix_HaltChannel", api.HaltChannel) & Bind("Mix_Playing", api.Playing);
  if (!ok) {
    dlclose(library);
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
