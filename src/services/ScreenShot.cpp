#include "services/ScreenShot.h"

#include <memory>

#include "platform/BackgroundWork.h"
#include "platform/FileWrite.h"
#include "platform/PngEncode.h"
#include "platform/ScreenCapture.h"
#include "platform/Toasts.h"

namespace pelluvia {

namespace {
// What a capture waits for, filled in by callbacks between frames.
struct Pending {
  bool read = false, written = false;
  std::shared_ptr<const FramePixels> pixels;
  std::string error;
};

// The steps' callbacks are made here, outside the routine: a routine's frame holds only the
// shared state they fill in.
void ReadInto(IScreenCapture& capture, std::optional<PixelArea> area, std::shared_ptr<Pending> pending) {
  capture.ReadFrame(area, [pending](std::shared_ptr<const FramePixels> pixels, const std::string& error) {
    pending->pixels = std::move(pixels);
    pending->error = error;
    pending->read = true;
  });
}

void WriteInBackground(BackgroundWork& work, std::shared_ptr<Pending> pending, std::string path) {
  work.Submit(
      [pixels = pending->pixels, path = std::move(path)] {
        std::vector<unsigned char> png;
        std::string error = EncodePng(*pixels, png);
        return error.empty() ? WriteFileReplacing(path, png) : error;
      },
      [pending](const std::string& error) {
        pending->error = error;
        pending->written = true;
      });
}

WaitUntil Until(std::shared_ptr<Pending> pending, bool Pending::*flag) {
  return WaitUntil{[pending, flag] { return (*pending).*flag; }};
}

bool Japanese(World& world) {
  ISystem* system = world.services().system;
  return !system || system->language() == SystemLanguage::Japanese;
}
}  // namespace

ScreenShot& ScreenShot::Instance(World& world) {
  if (auto* s = world.FindObjectOfType<ScreenShot>(true)) return *s;
  GameObject& o = world.CreateObject("ScreenShot");
  world.DontDestroyOnLoad(o);
  return o.AddComponent<ScreenShot>();
}

std::string ScreenShot::_getNormalScreenShotPath() const {
  IScreenCapture* capture = world().services().capture;
  return (capture ? capture->persistentDataPath() : std::string(".")) + "/" + fileNameNormal;
}

std::string ScreenShot::_getRectScreenShotPath() const {
  IScreenCapture* capture = world().services().capture;
  return (capture ? capture->persistentDataPath() : std::string(".")) + "/" + fileNameRect;
}

void ScreenShot::Take(Callback callback) { StartCoroutine(_takePicture(std::move(callback))); }

void ScreenShot::TakeRect(Rect rect, Callback callback) { StartCoroutine(_takeRect(rect, std::move(callback))); }

Routine ScreenShot::_takePicture(Callback callback) {
  co_await Capture(std::nullopt, _getNormalScreenShotPath(), std::move(callback));
}

Routine ScreenShot::_takeRect(Rect rect, Callback callback) {
  // Whole pixels, cut toward zero.
  const PixelArea area{static_cast<int>(rect.x), static_cast<int>(rect.y), static_cast<int>(rect.width),
                       static_cast<int>(rect.height)};
  co_await Capture(area, _getRectScreenShotPath(), std::move(callback));
}

Routine ScreenShot::Capture(std::optional<PixelArea> area, std::string path, Callback callback) {
  IScreenCapture* capture = world().services().capture;
  BackgroundWork* work = world().services().work;
  auto pending = std::make_shared<Pending>();
  if (!capture || !work) {
    pending->error = "no screen to capture";
  } else {
    // The frame being made, as it is drawn at its end.
    ReadInto(*capture, area, pending);
    co_await Until(pending, &Pending::read);
  }
  if (pending->pixels) {
    // About a tenth of a second of encoding for a whole screen: off the game thread.
    WriteInBackground(*work, pending, path);
    co_await Until(pending, &Pending::written);
  }
  if (!pending->error.empty() || !pending->pixels) {
    // A failure is told to the player, never passed on as an older picture.
    Log::Error("the picture was not saved: {}", pending->error);
    if (Toasts* toasts = world().services().toasts)
      toasts->Post(Japanese(world()) ? "写真を保存できませんでした" : "The picture could not be saved");
    if (callback) callback("");
    co_return;
  }
  Log::Info("path:{}", path);
  if (callback) callback(path);
}

}  // namespace pelluvia
