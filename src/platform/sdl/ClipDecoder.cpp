/*
 * Turns one sound file into samples the mixer can play as they are. The file's extension picks the
 * Vorbis or the WAV reader; each gathers the whole clip as raw bytes with its format, channels and
 * rate, and both end in the same conversion step. A null from any stage passes up to the entry
 * point, which logs it.
 */
#include "platform/sdl/ClipDecoder.h"

#include <SDL.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/sdl/VorbisLibrary.h"

namespace pelluvia {

namespace {

// A whole clip made the mixer's form. SDL_AudioCVT converts it exactly; SDL 2.26's audio stream
// drops up to 1024 frames of a resampled clip's end when flushed.
std::shared_ptr<const SoundSamples> ToMixerForm(std::vector<Uint8> raw, SDL_AudioFormat format, int channels, int rate) {
  SDL_AudioCVT cvt;
  const int needed = SDL_BuildAudioCVT(&cvt, format, static_cast<Uint8>(channels), rate, AUDIO_S16SYS, 2, SoundMixer::kRate);
  if (needed < 0) return nullptr;
  size_t bytes = raw.size();
  if (needed > 0) {
    // The conversion works in place, so the buffer first grows to the largest size any step needs;
    // len stays the source's length.
    raw.resize(bytes * static_cast<size_t>(cvt.len_mult));
    cvt.buf = raw.data();
    cvt.len = static_cast<int>(bytes);
    if (SDL_ConvertAudio(&cvt) != 0) return nullptr;
    bytes = static_cast<size_t>(cvt.len_cvt);
  }
  auto out = std::make_shared<SoundSamples>();
  // A stereo frame is 4 bytes, and a partial one at the end is dropped: 4002 bytes give 2000
  // samples.
  out->samples.resize(bytes / 4 * 2);
  std::memcpy(out->samples.data(), raw.data(), out->samples.size() * 2);
  return out;
}

std::shared_ptr<const SoundSamples> DecodeVorbis(const std::filesystem::path& file) {
  const VorbisApi* vorbis = LoadVorbis();
  OggVorbis_File ogg{};
  if (!vorbis || vorbis->Open(file.c_str(), &ogg) != 0) return nullptr;
  const vorbis_info* info = vorbis->Info(&ogg, -1);
  std::vector<Uint8> raw;
  long got = 0;
  for (int section = 0; info;) {
    const size_t at = raw.size();
    raw.resize(at + 16384);
    got = vorbis->Read(&ogg, reinterpret_cast<char*>(raw.data() + at), 16384, SDL_BYTEORDER == SDL_BIG_ENDIAN, 2, 1,
                       &section);
    // Keeps only the bytes just read; an error's negative count becomes 0, so the size cannot
    // wrap.
    raw.resize(at + static_cast<size_t>(std::max(got, 0L)));
    if (got <= 0) break;
  }
  // Copied out before Clear, which frees what info points to.
  const int channels = info ? info->channels : 0, rate = info ? static_cast<int>(info->rate) : 0;
  vorbis->Clear(&ogg);
  if (!info || got < 0) return nullptr;
  return ToMixerForm(std::move(raw), AUDIO_S16SYS, channels, rate);
}

std::shared_ptr<const SoundSamples> DecodeWav(const std::filesystem::path& file) {
  SDL_AudioSpec spec{};
  Uint8* data = nullptr;
  Uint32 bytes = 0;
  if (!SDL_LoadWAV(file.c_str(), &spec, &data, &bytes)) return nullptr;
  std::vector<Uint8> raw(data, data + bytes);
  SDL_FreeWAV(data);
  return ToMixerForm(std::move(raw), spec.format, spec.channels, spec.freq);
}

}  // namespace

std::shared_ptr<const SoundSamples> DecodeClip(const std::filesystem::path& file) {
  auto samples = file.extension() == ".wav" ? DecodeWav(file) : DecodeVorbis(file);
  if (!samples) spdlog::warn("audio: cannot decode {}: {}", file.string(), SDL_GetError());
  return samples;
}

}  // namespace pelluvia
