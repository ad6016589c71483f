// The open dialogs of a dialog service, oldest first, with the labels set before each: recorded as
// "dialog" events when shown, answered by index. The headless and the drawn services share it.
#pragma once
#include <deque>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/Dialogs.h"
#include "platform/Events.h"

namespace pelluvia {

struct OpenDialog {
  std::string kind;  // "message" or "choice"
  std::string title, text;
  std::string confirm, refuse, single;
  DialogCallback callback;
  long long id = 0;  // unique for the life of the service
  std::string actionLabel;           // a message dialog's extra button, when it has one
  std::function<void()> action;
  nlohmann::json ToJson() const;
};

class DialogStack : public IDialogService {
 public:
  explicit DialogStack(IEventSink* events) : events_(events) {}
  void SetLabels(const std::string& confirm, const std::string& refuse, const std::string& single) override;
  void ShowMessage(const std::string& text, DialogCallback cb) override { Open("message", "", text, std::move(cb)); }
  void ShowMessage(const std::string& title, const std::string& text, DialogCallback cb) override {
    Open("message", title, text, std::move(cb));
  }
  void ShowChoice(const std::string& text, DialogCallback cb) override { Open("choice", "", text, std::move(cb)); }
  void ShowChoice(const std::string& title, const std::string& text, DialogCallback cb) override {
    Open("choice", title, text, std::move(cb));
  }

  long long lastShownId() const override { return nextId_ - 1; }
  void Close(long long id) override;

  void ShowMessageWithAction(const std::string& title, const std::string& text, const std::string& actionLabel,
                             std::function<void()> action, DialogCallback cb) override;
  // Presses the top dialog's extra button; false when it has none.
  bool ActOnTop();
  // Answers a dialog (a message dialog's one button whatever `yes` is); false when none is open.
  bool AnswerOldest(bool yes);
  bool AnswerTop(bool yes);
  // The launch that opened them has ended: the dialogs vanish without answers.
  void DiscardAll() { open_.clear(); }
  const std::deque<OpenDialog>& open() const { return open_; }
  nlohmann::json ToJson() const;

 private:
  void Open(const char* kind, const std::string& title, const std::string& text, DialogCallback cb);
  void Answer(size_t index, bool yes);

  IEventSink* events_;
  std::string confirm_ = "OK", refuse_ = "Cancel", single_ = "Close";
  std::deque<OpenDialog> open_;
  long long nextId_ = 1;
};

}  // namespace pelluvia
