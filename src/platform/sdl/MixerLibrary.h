// SDL2_mixer, loaded when the game first makes a sound rather than linked: its decoders pull in a
// synthesiser and sound-server clients whose loading alone costs every start about 13 ms.
#pragma once
#include <SDL.h>
#include <SDL_mixer.h>

namespace pelluvia {

struct MixerApi {
  int (*Init)(int flags);
  void (*Quit)();
  int (*OpenAudio)(int frequency, Uint16 format, int channels, int chunksize);
  void (*CloseAudio)();
  int (*AllocateChannels)(int numchans);
  int (*ReserveChannels)(int num);
  int (*QuerySpec)(int* frequency, Uint16* format, int* channels);
  Mix_Chunk* (*LoadWAV_RW)(SDL_RWops* src, int freesrc);
  void (*FreeChunk)(Mix_Chunk* chunk);
  int (*PlayChannelTimed)(int channel, Mix_Chunk* chunk, int loops, int ticks);
  int (*Volume)(int channel, int volume);
  int (*HaltChannel)(int channel);
  int (*Playing)(int channel);
  Mix_Chunk* (*QuickLoad_RAW)(Uint8* mem, Uint32 len);
  int (*RegisterEffect)(int chan, Mix_EffectFunc_t f, Mix_EffectDone_t d, void* arg);
};

// The library's functions, loaded once; null (with the reason logged) when it cannot be loaded.
const MixerApi* LoadMixer();

}  // namespace pelluvia
