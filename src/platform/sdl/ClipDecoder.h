// Short clips (effects) decoded whole, once, into the mixer's form: 16-bit stereo at its rate.
#pragma once
#include <filesystem>
#include <memory>

#include "platform/sdl/SoundMixer.h"

namespace pelluvia {

// Ogg Vorbis through libvorbisfile, WAV through SDL; null, with the reason logged, when the file
// cannot be decoded.
std::shared_ptr<const SoundSamples> DecodeClip(const std::filesystem::path& file);

}  // namespace pelluvia
