// Any bytes as a decoded-picture cache entry (the data folder's cache/pictures): the loader takes
// it only when it matches its picture file and checksum, and otherwise decodes the file again;
// either way the picture it returns is whole. A 4 x 4 picture with a fixed time is the source.
#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/render/PictureLoader.h"

using namespace pelluvia;
namespace fs = std::filesystem;

namespace {
fs::path root, entry;
std::unique_ptr<PictureLoader> loader;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  IMG_Init(IMG_INIT_PNG);
  const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  root = base / ("pelluvia-fuzz-cache-" + std::to_string(::getpid()));
  fs::create_directories(root / "assets" / "Sprites");
  const fs::path png = root / "assets" / "Sprites" / "p.png";
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int i = 0; i < 16; ++i) static_cast<uint32_t*>(s->pixels)[i] = 0xFF000000u | (i * 0x0F0F0Fu);
  IMG_SavePNG(s, png.c_str());
  SDL_FreeSurface(s);
  const timespec fixed[2] = {{1'704'067'200, 0}, {1'704'067'200, 0}};  // the stamp a seed carries
  ::utimensat(AT_FDCWD, png.c_str(), fixed, 0);
  loader = std::make_unique<PictureLoader>(root / "assets", root / "cache");
  entry = root / "cache" / "p.argb";
  std::string error;
  loader->Load("p", error);  // writes a good entry
  if (const char* seed = std::getenv("PELLUVIA_FUZZ_WRITE_SEED")) fs::copy_file(entry, seed, fs::copy_options::overwrite_existing);
  SDL_SetError("%s", "");
  SDL_ClearError();
  std::atexit([] { fs::remove_all(root); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::ofstream out(entry, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::string error;
  LoadedSurface s = loader->Load("p", error);
  if (!s || s->w != 4 || s->h != 4 || s->pitch != 16) std::abort();
  volatile uint32_t sum = 0;
  for (int i = 0; i < 16; ++i) sum = sum + static_cast<const uint32_t*>(s->pixels)[i];  // every pixel is there
  return 0;
}
