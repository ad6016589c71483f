// A drawn frame as PNG bytes (8-bit RGB, no alpha). Safe to call on any thread.
#pragma once
#include <string>
#include <vector>

#include "platform/ScreenCapture.h"

namespace pelluvia {

// Fills `png`; returns an error text, or empty on success.
std::string EncodePng(const FramePixels& pixels, std::vector<unsigned char>& png);

}  // namespace pelluvia
