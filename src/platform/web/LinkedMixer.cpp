// SDL2_mixer in the browser build is linked in (there is nothing to load at run time): the same
// table of functions the desktop fills from the shared library.
#include "platform/sdl/MixerLibrary.h"

namespace pelluvia {

// A function added to the table on the desktop's side must be bound here too: null entries
// would be called.
static_assert(sizeof(MixerApi) == 15 * sizeof(void (*)()), "MixerApi changed: bind its functions here too");

const MixerApi* LoadMixer() {
  static const MixerApi api{Mix_Init,          Mix_Quit,         Mix_OpenAudio,        Mix_CloseAudio,
                            Mix_AllocateChannels, Mix_ReserveChannels, Mix_QuerySpec,   Mix_LoadWAV_RW,
                            Mix_FreeChunk,     Mix_PlayChannelTimed, Mix_Volume,        Mix_HaltChannel,
                            Mix_Playing,       Mix_QuickLoad_RAW, Mix_RegisterEffect};
  return &api;
}

}  // namespace pelluvia
