// Pictures of the screen: the frame as it was drawn, read back at the end of the frame, and the
// app's persistent data folder the pictures are kept in.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pelluvia {

// Pixels of a drawn frame, rows from the top, each pixel 0x00RRGGBB.
struct FramePixels {
  int width = 0, height = 0;
  std::vector<uint32_t> xrgb;
};

// Whole screen pixels, the origin at the screen's bottom left (as the game gives screen rectangles).
struct PixelArea {
  int x = 0, y = 0, width = 0, height = 0;
};

class IScreenCapture {
 public:
  virtual ~IScreenCapture() = default;
  // The folder the game's own files live in (no trailing slash).
  virtual std::string persistentDataPath() const = 0;
  // The pixels of `area` (the whole screen when absent) of the frame being made, read once it is
  // drawn, before it is shown. `done` runs on the game thread between that frame and the next,
  // with the pixels, or with none and the reason; it should only hand the pixels on.
  using Done = std::function<void(std::shared_ptr<const FramePixels> pixels, const std::string& error)>;
  virtual void ReadFrame(std::optional<PixelArea> area, Done done) = 0;
};

}  // namespace pelluvia
