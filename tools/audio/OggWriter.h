// Encodes a buffer as Ogg Vorbis. The stream serial is fixed by the caller, so the same samples
// always give the same bytes.
#pragma once
#include <string>

#include "Buffer.h"

namespace pelluvia::audio {

bool WriteOgg(const std::string& path, const Buffer& buffer, float quality, int serial);

}  // namespace pelluvia::audio
