// Any bytes as a downloaded notice picture: the header reader and the decoder must return without
// a crash, and a decoded picture must be within the size limit and hold exactly its pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <SDL.h>
#include <SDL_image.h>

#include "platform/PictureDecode.h"

using namespace pelluvia;

// The image library loads its decoders once, on first use; doing it here keeps those one-time
// allocations out of the leak check.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  SDL_SetError("%s", "");  // the per-thread error buffer, made on the first error
  SDL_ClearError();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  int w = 0, h = 0;
  ReadPictureSize(bytes, w, h);
  auto picture = DecodePicture(bytes);
  if (picture) {
    if (picture->width <= 0 || picture->height <= 0 || picture->width > kMaxPictureSide ||
        picture->height > kMaxPictureSide)
      std::abort();
    if (picture->rgba.size() != static_cast<size_t>(picture->width) * picture->height * 4) std::abort();
  }
  return 0;
}
