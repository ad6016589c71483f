/*
 * Pulls decoded 16-bit samples from the Vorbis library into the caller's buffer, through an SDL
 * audio stream when the output's form differs. Open sets this up once; Fill and Read then both go
 * through Next, so they advance the same position in the file.
 */
#include "platform/sdl/MusicStream.h"

#include <algorithm>
#include <cstring>

namespace pelluvia {

double MusicStream::LengthOf(const std::string& path) {
  const VorbisApi* vorbis = LoadVorbis();
  if (!vorbis) return 0;
  OggVorbis_File file{};
  if (vorbis->Open(path.c_str(), &file) != 0) return 0;
  // -1 asks for the whole file; an error comes back negative and becomes 0 below.
  const double length = vorbis->TimeTotal(&file, -1);
  vorbis->Clear(&file);
  return length > 0 ? length : 0;
}

std::unique_ptr<MusicStream> MusicStream::Open(const std::string& path, int rate, SDL_AudioFormat format,
                                               int channels, bool loop) {
  std::unique_ptr<MusicStream> s(new MusicStream);
  s->vorbis_ = LoadVorbis();
  if (!s->vorbis_ || s->vorbis_->Open(path.c_str(), &s->file_) != 0) return nullptr;
  // Set only after a successful open, so the destructor clears only a file that was opened.
  s->opened_ = true;
  const vorbis_info* info = s->vorbis_->Info(&s->file_, -1);
  if (!info) return nullptr;
  s->frameBytes_ = SDL_AUDIO_BITSIZE(format) / 8 * channels;
  if (info->channels != channels || info->rate != rate || format != AUDIO_S16SYS) {
    s->convert_ = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(info->channels), static_cast<int>(info->rate),
                                     format, static_cast<Uint8>(channels), rate);
    if (!s->convert_) return nullptr;
  }
  s->loop_ = loop;
  return s;
}

MusicStream::~MusicStream() {
  if (convert_) SDL_FreeAudioStream(convert_);
  if (opened_) vorbis_->Clear(&file_);
}

void MusicStream::Fill(Uint8* out, int bytes) {
  const int have = Next(out, bytes);
  if (have < bytes) std::memset(out + have, 0, static_cast<size_t>(bytes - have));
}

// Counts whole frames: at 4 bytes each, 1000 bytes from Next make 250.
int MusicStream::Read(int16_t* out, int frames) {
  return Next(reinterpret_cast<Uint8*>(out), frames * frameBytes_) / frameBytes_;
}

// The decode step returns 0 both after a rewind and at the end, so the loops here test finished_
// and not its result.
int MusicStream::Next(Uint8* out, int bytes) {
  char decoded[8192];
  bool rewound = false;
  int have = 0;
  // Decodes into `to` (at most `room` bytes); false once there is no more.
  auto decode = [&](char* to, int room) {
    int section = 0;
    const long got = vorbis_->Read(&file_, to, room, SDL_BYTEORDER == SDL_BIG_ENDIAN, 2, 1, &section);
    if (got > 0) {
      rewound = false;
      return got;
    }
    // A read error (below 0) skips the rewind and finishes even a looping stream.
    if (got == 0 && loop_ && !rewound && vorbis_->PcmSeek(&file_, 0) == 0) {
      rewound = true;  // twice in a row: an empty file, which would spin
      return 0L;
    }
    finished_ = true;
    return 0L;
  };
  if (!convert_) {
    while (!finished_ && have < bytes) have += static_cast<int>(decode(reinterpret_cast<char*>(out) + have, bytes - have));
    if (finished_ && have < bytes) ended_ = true;
    return have;
  }
  while (!finished_ && SDL_AudioStreamAvailable(convert_) < bytes) {
    if (const long got = decode(decoded, sizeof decoded); got > 0) SDL_AudioStreamPut(convert_, decoded, static_cast<int>(got));
    // (SDL 2.26 may drop the last 1024 frames of a resampled end here; the game's music loops.)
    if (finished_) SDL_AudioStreamFlush(convert_);
  }
  have = std::max(SDL_AudioStreamGet(convert_, out, bytes), 0);
  // Converted sound can outlast the decoding: with 6000 bytes left and 4096 asked for, 1904 remain
  // and ended_ waits for the next call.
  if (finished_ && SDL_AudioStreamAvailable(convert_) == 0) ended_ = true;
  return have;
}

}  // namespace pelluvia
