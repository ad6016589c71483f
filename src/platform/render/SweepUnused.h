// The frame caches' sweep: entries not used since the previous sweep are released and dropped,
// and the rest start the next frame unused.
#pragma once

namespace pelluvia {

template <class Map, class Release>
void SweepUnused(Map& entries, Release release) {
  for (auto it = entries.begin(); it != entries.end();) {
    if (!it->second.used) {
      release(it->second);
      it = entries.erase(it);
    } else {
      it->second.used = false;
      ++it;
    }
  }
}

}  // namespace pelluvia
