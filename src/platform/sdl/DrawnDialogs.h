// The window's native dialog service: message and choice dialogs drawn as cards over the dimmed
// game. Modal: while one is open the game gets no pointer or keys. Several stack; Enter and
// Escape answer the top one; callbacks run on the main thread from the event loop.
#pragma once
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/headless/HeadlessDialogs.h"
#include "platform/render/FrameRenderer.h"

namespace pelluvia {

class DrawnDialogs : public IDialogService {
 public:
  explicit DrawnDialogs(IEventSink* events) : events_(events) {}
  void SetLabels(const std::string& confirm, const std::string& refuse, const std::string& single) override;
  void ShowMessage(const std::string& text, DialogCallback cb) override { Open("message", "", text, std::move(cb)); }
  void ShowMessage(const std::string& title, const std::string& text, DialogCallback cb) override {
    Open("message", title, text, std::move(cb));
  }
  void ShowChoice(const std::string& text, DialogCallback cb) override { Open("choice", "", text, std::move(cb)); }
  void ShowChoice(const std::string& title, const std::string& text, DialogCallback cb) override {
    Open("choice", title, text, std::move(cb));
  }

  bool empty() const { return open_.empty(); }
  size_t count() const { return open_.size(); }
  nlohmann::json ToJson() const;

  // Enter confirms, Escape refuses (a message dialog's one button either way).
  bool AnswerTop(bool yes);
  bool AnswerOldest(bool yes);
  // Closes every dialog without calling back (the launch that opened them has ended).
  void DiscardAll() { open_.clear(); }
  // Pointer on the canvas: a press arms the top dialog's button under it, the release over the
  // same button answers. Both always report the pointer as taken.
  void PointerDown(Vec2 canvas);
  void PointerUp(Vec2 canvas);

  void Draw(FrameRenderer& renderer, const ScreenLayout& layout);

 private:
  struct Shown {
    OpenDialog dialog;
    long long id = 0;
    PixelRect confirmButton, refuseButton;  // canvas pixels, from the last draw
    int armed = -1;                         // 1 confirm, 0 refuse, -1 none
  };
  void Open(const char* kind, const std::string& title, const std::string& text, DialogCallback cb);
  void Answer(size_t index, bool yes);
  int ButtonAt(const Shown& s, Vec2 canvas) const;
  void DrawOne(FrameRenderer& renderer, const ScreenLayout& layout, Shown& s);

  IEventSink* events_;
  std::string confirm_ = "OK", refuse_ = "Cancel", single_ = "Close";
  std::vector<Shown> open_;
  long long nextId_ = 1;
};

}  // namespace pelluvia
