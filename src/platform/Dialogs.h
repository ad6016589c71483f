// The native dialog service: message and choice dialogs with three labels set before each.
// Each show returns at once; the callback runs exactly once, on the main thread, when closed.
#pragma once
#include <functional>
#include <optional>
#include <string>

namespace pelluvia {

using DialogCallback = std::function<void(bool)>;

class IDialogService {
 public:
  virtual ~IDialogService() = default;
  virtual void SetLabels(const std::string& confirm, const std::string& refuse, const std::string& single) = 0;
  virtual void ShowMessage(const std::string& text, DialogCallback cb) = 0;
  virtual void ShowMessage(const std::string& title, const std::string& text, DialogCallback cb) = 0;
  virtual void ShowChoice(const std::string& text, DialogCallback cb) = 0;
  virtual void ShowChoice(const std::string& title, const std::string& text, DialogCallback cb) = 0;
  // The id of the dialog that the last show opened.
  virtual long long lastShownId() const = 0;
  // Closes an open dialog the game no longer needs, unanswered: its callback never runs. An id
  // that is no longer open is ignored.
  virtual void Close(long long id) = 0;
  // A message dialog with one more button, `actionLabel`, that runs `action` and leaves the
  // dialog open (copy the code it shows). A service without such a button shows the message.
  virtual void ShowMessageWithAction(const std::string& title, const std::string& text, const std::string& actionLabel,
                                     std::function<void()> action, DialogCallback cb) {
    (void)actionLabel;
    (void)action;
    ShowMessage(title, text, std::move(cb));
  }
};

}  // namespace pelluvia
