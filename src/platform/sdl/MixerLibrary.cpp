/*
 * Looks up the mixer's functions by name at run time and hands out one shared table of them. The
 * first LoadMixer call does the work; later calls return the same pointer, null included, so a
 * failed load is not tried again.
 */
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
  static MixerApi api;
  DynamicLibrary::Binder bind(library, "SDL2_mixer");
  bind("Mix_Init", api.Init)("Mix_Quit", api.Quit)("Mix_OpenAudio", api.OpenAudio)("Mix_CloseAudio", api.CloseAudio)(
      "Mix_AllocateChannels", api.AllocateChannels)("Mix_ReserveChannels", api.ReserveChannels)(
      "Mix_QuerySpec", api.QuerySpec)("Mix_LoadWAV_RW", api.LoadWAV_RW)("Mix_FreeChunk", api.FreeChunk)(
      "Mix_PlayChannelTimed", api.PlayChannelTimed)("Mix_Volume", api.Volume)("Mix_HaltChannel", api.HaltChannel)(
      "Mix_Playing", api.Playing)("Mix_QuickLoad_RAW", api.QuickLoad_RAW)("Mix_RegisterEffect", api.RegisterEffect);
  // Unless the binder reports success, the library is closed and no caller gets to see the table.
  if (!bind.ok()) {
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
