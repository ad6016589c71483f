// libvorbisfile, loaded when the game first makes a sound rather than linked, so the processes
// that never sound (the headless driver) do not load it: every clip is Ogg Vorbis.
#pragma once
#include <vorbis/vorbisfile.h>

namespace pelluvia {

struct VorbisApi {
  int (*Open)(const char* path, OggVorbis_File* vf);
  int (*Clear)(OggVorbis_File* vf);
  vorbis_info* (*Info)(OggVorbis_File* vf, int link);
  double (*TimeTotal)(OggVorbis_File* vf, int link);
  long (*Read)(OggVorbis_File* vf, char* buffer, int length, int bigEndian, int word, int sgned, int* bitstream);
  int (*PcmSeek)(OggVorbis_File* vf, ogg_int64_t pos);
};

// The library's functions, loaded once; null (with the reason logged) when it cannot be loaded.
const VorbisApi* LoadVorbis();

}  // namespace pelluvia
