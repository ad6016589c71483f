// Zone offsets from the JavaScript engine's own time-zone data (Intl): the C library's TZ handling
// under emscripten knows only the host's zone, and the game asks for any IANA zone by name.
#include <emscripten.h>

#include <cmath>

#include "platform/Clock.h"

namespace pelluvia {
namespace {

// Seconds east of UTC in `zone` at that instant; the engine's local zone for an empty name, UTC
// for a name it does not know (as the C library treats an unknown TZ).
EM_JS(double, ZoneOffsetSeconds, (const char* zone, double unixSeconds), {
  const name = UTF8ToString(zone);
  const date = new Date(unixSeconds * 1000);
  if (!name) return -date.getTimezoneOffset() * 60;
  const formats = Module.zoneFormats || (Module.zoneFormats = new Map());
  let format = formats.get(name);
  if (format === undefined) {
    try {
      format = new Intl.DateTimeFormat('en-US', {timeZone: name, timeZoneName: 'longOffset'});
    } catch (e) {
      format = null;
    }
    formats.set(name, format);
  }
  if (!format) return 0;
  const part = format.formatToParts(date).find(p => p.type === 'timeZoneName');
  const m = part && /^GMT([+-])([0-9]{1,2})(?::([0-9]{2}))?(?::([0-9]{2}))?$/.exec(part.value);
  if (!m) return 0;  // "GMT": no offset
  const seconds = Number(m[2]) * 3600 + Number(m[3] || 0) * 60 + Number(m[4] || 0);
  return m[1] === '-' ? -seconds : seconds;
});

}  // namespace

int64_t ZoneRules::OffsetAt(int64_t unixSeconds) const {
  return static_cast<int64_t>(std::lround(ZoneOffsetSeconds(zone_.c_str(), static_cast<double>(unixSeconds))));
}

}  // namespace pelluvia
