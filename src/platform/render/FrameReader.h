// The screen capture of both back ends: a request waits for the next frame drawn, whose pixels
// are read from the renderer right after drawing, before the frame is shown.
#pragma once
#include <SDL.h>

#include <string>
#include <vector>

#include "platform/ScreenCapture.h"
#include "platform/render/ScreenLayout.h"

namespace pelluvia {

class FrameReader : public IScreenCapture {
 public:
  explicit FrameReader(std::string dataDir) : dataDir_(std::move(dataDir)) {}

  std::string persistentDataPath() const override { return dataDir_; }
  void ReadFrame(std::optional<PixelArea> area, Done done) override;

  bool pending() const { return !requests_.empty(); }
  // Answers every waiting request from what `renderer` has drawn; `screen` is where the game's
  // screen lies in the renderer's output.
  void Read(SDL_Renderer* renderer, const PixelRect& screen);
  // Requests of a launch that has ended go unanswered: their callbacks belong to its world.
  void DiscardAll() { requests_.clear(); }

 private:
  struct Request {
    std::optional<PixelArea> area;
    Done done;
  };
  std::string dataDir_;
  std::vector<Request> requests_;
};

}  // namespace pelluvia
