#include "platform/sdl/ClipDecoder.h"

#include <SDL.h>
#include <spdlog/spdlog.h>

#include "platform/sdl/MusicStream.h"

namespace pelluvia {

namespace {

std::shared_ptr<const SoundSamples> DecodeVorbis(const std::filesystem::path& file) {
  auto stream = MusicStream::Open(file.string(), SoundMixer::kRate, AUDIO_S16SYS, 2, false);
  if (!stream) return nullptr;
  auto out = std::make_shared<SoundSamples>();
  constexpr int kFrames = 4096;
  for (int got = kFrames; got == kFrames;) {
    const size_t at = out->samples.size();
    out->samples.resize(at + 2 * kFrames);
    got = stream->Read(out->samples.data() + at, kFrames);
    out->samples.resize(at + 2 * static_cast<size_t>(got));
  }
  out->samples.shrink_to_fit();
  return out;
}

std::shared_ptr<const SoundSamples> DecodeWav(const std::filesystem::path& file) {
  SDL_AudioSpec spec{};
  Uint8* data = nullptr;
  Uint32 bytes = 0;
  if (!SDL_LoadWAV(file.c_str(), &spec, &data, &bytes)) return nullptr;
  std::shared_ptr<SoundSamples> out;
  if (SDL_AudioStream* convert =
          SDL_NewAudioStream(spec.format, spec.channels, spec.freq, AUDIO_S16SYS, 2, SoundMixer::kRate)) {
    if (SDL_AudioStreamPut(convert, data, static_cast<int>(bytes)) == 0 && SDL_AudioStreamFlush(convert) == 0) {
      out = std::make_shared<SoundSamples>();
      out->samples.resize(static_cast<size_t>(SDL_AudioStreamAvailable(convert)) / 2);
      const int got = SDL_AudioStreamGet(convert, out->samples.data(), static_cast<int>(out->samples.size() * 2));
      out->samples.resize(static_cast<size_t>(std::max(got, 0)) / 4 * 2);
    }
    SDL_FreeAudioStream(convert);
  }
  SDL_FreeWAV(data);
  return out;
}

}  // namespace

std::shared_ptr<const SoundSamples> DecodeClip(const std::filesystem::path& file) {
  auto samples = file.extension() == ".wav" ? DecodeWav(file) : DecodeVorbis(file);
  if (!samples) spdlog::warn("audio: cannot decode {}: {}", file.string(), SDL_GetError());
  return samples;
}

}  // namespace pelluvia
