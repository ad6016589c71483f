// A long clip (music) decoded a little at a time while it plays, on the audio thread, instead of
// whole into memory: a track of a minute and a half is 15 MB of samples, its file a twentieth of
// that. Converted to the mixer's rate, format and channels as it goes (straight from the decoder
// when the file already has them, as every track of ours does); loops back to the start or ends.
#pragma once
#include <SDL.h>

#include <atomic>
#include <memory>
#include <string>

#include "platform/sdl/SoundMixer.h"
#include "platform/sdl/VorbisLibrary.h"

namespace pelluvia {

class MusicStream : public SoundStream {
 public:
  // The clip's length in seconds when `path` is an Ogg Vorbis file that can be streamed, else 0.
  static double LengthOf(const std::string& path);
  // Null when the file cannot be opened or converted.
  static std::unique_ptr<MusicStream> Open(const std::string& path, int rate, SDL_AudioFormat format, int channels,
                                           bool loop);
  ~MusicStream() override;
  MusicStream(const MusicStream&) = delete;
  MusicStream& operator=(const MusicStream&) = delete;

  // Audio thread: fills `out` with the next `bytes` of sound (silence past the end).
  void Fill(Uint8* out, int bytes);
  // Audio thread, for a stream opened as 16-bit stereo: the next frames, fewer once it has ended.
  int Read(int16_t* out, int frames) override;
  // A stream that does not loop has played to its end.
  bool ended() const { return ended_.load(); }

 private:
  MusicStream() = default;
  const VorbisApi* vorbis_ = nullptr;
  OggVorbis_File file_{};
  bool opened_ = false;
  // Bytes of sound written to `out`, fewer than asked only at the end.
  int Next(Uint8* out, int bytes);
  SDL_AudioStream* convert_ = nullptr;  // null when the file is in the output's form already
  int frameBytes_ = 4;
  bool loop_ = false;
  bool finished_ = false;  // audio thread: decoded to the end
  std::atomic<bool> ended_{false};
};

}  // namespace pelluvia
