// libvorbisfile in the browser build is linked in (there is nothing to load at run time): the
// same table of functions the desktop fills from the shared library.
#include "platform/sdl/VorbisLibrary.h"

namespace pelluvia {

// A function added to the table on the desktop's side must be bound here too.
static_assert(sizeof(VorbisApi) == 6 * sizeof(void (*)()), "VorbisApi changed: bind its functions here too");

const VorbisApi* LoadVorbis() {
  static const VorbisApi api{ov_fopen, ov_clear, ov_info, ov_time_total, ov_read, ov_pcm_seek};
  return &api;
}

}  // namespace pelluvia
