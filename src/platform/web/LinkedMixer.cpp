// SDL2_mixer in the browser build is linked in (there is nothing to load at run time): the same
// table of functions the desktop fills from the shared library.
#include "platform/sdl/MixerLibrary.h"

namespace pelluvia {

const MixerApi* LoadMixer() {
  static const MixerApi api{Mix_Init,       Mix_Quit,           Mix_OpenAudio,   Mix_CloseAudio,
                            Mix_AllocateChannels, Mix_ReserveChannels, Mix_QuerySpec, Mix_LoadWAV_RW,
                            Mix_FreeChunk,  Mix_PlayChannelTimed, Mix_Volume,    Mix_HaltChannel,
                            Mix_Playing};
  return &api;
}

}  // namespace pelluvia
