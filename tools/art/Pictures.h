// Every picture the game ships, by the path it has under the asset folder.
#pragma once

#include <functional>
#include <string>

#include "Canvas.h"
#include "PngFile.h"

namespace art {

using PictureSink = std::function<void(const std::string& relativePath, const Canvas&, const PngOptions&)>;

void DrawAllPictures(const PictureSink& sink);

}  // namespace art
