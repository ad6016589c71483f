// Decodes a PNG or JPEG held in memory (a download) into RGBA pixels. The size is read from the
// header first, so a small file that claims a huge picture is refused before anything is allocated.
#pragma once
#include <memory>
#include <string_view>

#include "platform/RawImage.h"

namespace pelluvia {

// Well beyond what the 540 x 960 canvas can show; 16 MiB of pixels at most.
inline constexpr int kMaxPictureSide = 2048;

// Null when the bytes are not a PNG or JPEG, claim more than kMaxPictureSide on a side, or fail to decode.
std::shared_ptr<const Picture> DecodePicture(std::string_view bytes);

// The width and height a PNG or JPEG header declares; false for anything else.
bool ReadPictureSize(std::string_view bytes, int& width, int& height);

}  // namespace pelluvia
