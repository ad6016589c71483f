// Writes a canvas as an 8-bit PNG with straight alpha, byte for byte the same on every run.
#pragma once

#include <string>

#include "Canvas.h"

namespace art {

struct PngOptions {
    // Half a step of repeatable noise before rounding, so wide gradients do not band.
    bool dither = false;
    std::uint32_t ditherSeed = 1;
};

// Returns false and leaves a message in *error when the file cannot be written.
bool WritePng(const std::string& path, const Canvas& canvas, const PngOptions& options, std::string* error);

}  // namespace art
