// Dialogs recorded as events and answered by a test or a script.
#pragma once
#include <deque>
#include <nlohmann/json.hpp>

#include "platform/Dialogs.h"
#include "platform/Events.h"

namespace pelluvia {

struct OpenDialog {
  std::string kind;  // "message" or "choice"
  std::string title, text;
  std::string confirm, refuse, single;
  DialogCallback callback;
  nlohmann::json ToJson() const;
};

class HeadlessDialogs : public IDialogService {
 public:
  explicit HeadlessDialogs(IEventSink* events) : events_(events) {}
  void SetLabels(const std::string& confirm, const std::string& refuse, const std::string& single) override;
  void ShowMessage(const std::string& text, DialogCallback cb) override { Open("message", "", text, std::move(cb)); }
  void ShowMessage(const std::string& title, const std::string& text, DialogCallback cb) override {
    Open("message", title, text, std::move(cb));
  }
  void ShowChoice(const std::string& text, DialogCallback cb) override { Open("choice", "", text, std::move(cb)); }
  void ShowChoice(const std::string& title, const std::string& text, DialogCallback cb) override {
    Open("choice", title, text, std::move(cb));
  }

  // Answers the oldest open dialog; false when none is open.
  bool AnswerOldest(bool yes);
  // The app ended: its dialogs vanish without answers.
  void DiscardAll() { open_.clear(); }
  const std::deque<OpenDialog>& open() const { return open_; }

 private:
  void Open(const char* kind, const std::string& title, const std::string& text, DialogCallback cb);
  IEventSink* events_;
  std::string confirm_ = "OK", refuse_ = "Cancel", single_ = "Close";
  std::deque<OpenDialog> open_;
};

}  // namespace pelluvia
