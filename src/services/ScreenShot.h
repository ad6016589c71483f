// Pictures of the screen as PNG files in the app's data folder: the whole screen for sharing, or
// a rectangle of it. The frame is read as drawn; encoding and writing run off the game thread, and
// the caller hears back once the new file is complete (written under a temporary name, then
// renamed), or hears nothing but an empty path when it could not be written.
#pragma once
#include <functional>
#include <string>

#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/ScreenCapture.h"

namespace pelluvia {

class ScreenShot : public Component {
 public:
  using Callback = std::function<void(const std::string& path)>;  // empty: no picture

  std::string fileNameNormal = "screenShotNormal.png";
  std::string fileNameRect = "screenShotRect.png";

  // The one instance, on an object "ScreenShot" made on first use and kept across scene loads.
  static ScreenShot& Instance(World& world);

  void Take(Callback callback);
  // `rect` in screen pixels, origin at the bottom left; its size is cut to whole pixels toward zero.
  void TakeRect(Rect rect, Callback callback);
  std::string _getNormalScreenShotPath() const;
  std::string _getRectScreenShotPath() const;

  Routine _takePicture(Callback callback);
  Routine _takeRect(Rect rect, Callback callback);

 private:
  Routine Capture(std::optional<PixelArea> area, std::string path, Callback callback);
};

}  // namespace pelluvia
