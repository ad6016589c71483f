// Game time of one world: advanced once per frame by the frame time.
#pragma once

namespace pelluvia {

struct Time {
  double time = 0;         // game seconds since the world began
  float deltaTime = 0;     // seconds of the current frame
  long long frameCount = 0;
  int targetFrameRate = 60;
  int vSyncCount = 0;
};

}  // namespace pelluvia
