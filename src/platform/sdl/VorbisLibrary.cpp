/*
 * Loads libvorbisfile at first use and fills one table of its functions, handing callers either
 * that table or null.
 */
#include "platform/sdl/VorbisLibrary.h"

#include <spdlog/spdlog.h>

#include "platform/DynamicLibrary.h"

namespace pelluvia {

namespace {
VorbisApi* Open() {
  std::string error;
  void* library = DynamicLibrary::Open("libvorbisfile.so.3", error);
  if (!library) {
    spdlog::warn("audio: libvorbisfile cannot be loaded ({}); running silent", error);
    return nullptr;
  }
  static VorbisApi api;
  DynamicLibrary::Binder bind(library, "libvorbisfile");
  bind("ov_fopen", api.Open)("ov_clear", api.Clear)("ov_info", api.Info)("ov_time_total", api.TimeTotal)(
      "ov_read", api.Read)("ov_pcm_seek", api.PcmSeek);
  if (!bind.ok()) {
    dlclose(library);
    return nullptr;
  }
  return &api;  // kept loaded for the life of the process
}
}  // namespace

const VorbisApi* LoadVorbis() {
  // A local static is initialised once even if threads race here, and a null is kept as well, so a
  // failed load is not tried again.
  static const VorbisApi* api = Open();
  return api;
}

}  // namespace pelluvia
