/*
 * Keeps open dialogs in a queue, reports each as an event and answers them oldest first.
 */
#include "platform/headless/HeadlessDialogs.h"

namespace pelluvia {

nlohmann::json OpenDialog::ToJson() const {
  nlohmann::json labels = kind == "choice" ? nlohmann::json::array({confirm, refuse}) : nlohmann::json::array({single});
  return {{"kind", kind}, {"title", title}, {"text", text}, {"labels", labels}};
}

void HeadlessDialogs::SetLabels(const std::string& confirm, const std::string& refuse, const std::string& single) {
  confirm_ = confirm;
  refuse_ = refuse;
  single_ = single;
}

void HeadlessDialogs::Open(const char* kind, const std::string& title, const std::string& text, DialogCallback cb) {
  // The labels are copied in, so a later SetLabels does not change a dialog that is already open.
  OpenDialog d{kind, title, text, confirm_, refuse_, single_, std::move(cb)};
  if (events_) events_->Emit("dialog", d.ToJson());
  open_.push_back(std::move(d));
}

bool HeadlessDialogs::AnswerOldest(bool yes) {
  if (open_.empty()) return false;
  // Taken off the queue before its callback runs, so a callback that opens another dialog finds
  // the queue in order.
  OpenDialog d = std::move(open_.front());
  open_.pop_front();
  // A message dialog has one button: whatever was asked, it is the one pressed.
  bool result = d.kind == "choice" ? yes : true;
  if (d.callback) d.callback(result);
  return true;
}

}  // namespace pelluvia
