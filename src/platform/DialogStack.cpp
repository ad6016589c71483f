/*
 * Keeps the open dialogs in a deque, newest at the back, and hands each one to the event sink, if
 * there is one, as it opens. The current labels are copied into the dialog at that moment, so a
 * later SetLabels affects only dialogs still to come. Answering takes the entry out and then runs
 * its callback; closing by id takes it out and runs nothing.
 */
#include "platform/DialogStack.h"

namespace pelluvia {

nlohmann::json OpenDialog::ToJson() const {
  nlohmann::json labels = kind == "choice" ? nlohmann::json::array({confirm, refuse}) : nlohmann::json::array({single});
  nlohmann::json j = {{"kind", kind}, {"title", title}, {"text", text}, {"labels", labels}};
  if (!actionLabel.empty()) j["action"] = actionLabel;
  return j;
}

void DialogStack::SetLabels(const std::string& confirm, const std::string& refuse, const std::string& single) {
  confirm_ = confirm;
  refuse_ = refuse;
  single_ = single;
}

void DialogStack::Open(const char* kind, const std::string& title, const std::string& text, DialogCallback cb) {
  OpenDialog d{kind, title, text, confirm_, refuse_, single_, std::move(cb), nextId_++, {}, {}};
  // Emitted before the move below, which leaves the strings in d unspecified.
  if (events_) events_->Emit("dialog", d.ToJson());
  open_.push_back(std::move(d));
}

void DialogStack::ShowMessageWithAction(const std::string& title, const std::string& text,
                                        const std::string& actionLabel, std::function<void()> action,
                                        DialogCallback cb) {
  OpenDialog d{"message", title, text, confirm_, refuse_, single_, std::move(cb), nextId_++, actionLabel,
               std::move(action)};
  if (events_) events_->Emit("dialog", d.ToJson());
  open_.push_back(std::move(d));
}

bool DialogStack::ActOnTop() {
  if (open_.empty() || !open_.back().action) return false;
  auto action = open_.back().action;  // a copy: the action may open or close dialogs
  action();
  return true;
}

void DialogStack::Answer(size_t index, bool yes) {
  // Taken out first: the callback may open the next dialog.
  OpenDialog d = std::move(open_[index]);
  open_.erase(open_.begin() + static_cast<long>(index));
  // A message has a single button, so even a false `yes` reaches its callback as true; a choice
  // passes the answer on.
  bool result = d.kind == "choice" ? yes : true;
  if (d.callback) d.callback(result);
}

void DialogStack::Close(long long id) {
  std::erase_if(open_, [id](const OpenDialog& d) { return d.id == id; });
}

// With dialogs 1, 2 and 3 open this answers 1, while AnswerTop answers 3.
bool DialogStack::AnswerOldest(bool yes) {
  if (open_.empty()) return false;
  Answer(0, yes);
  return true;
}

bool DialogStack::AnswerTop(bool yes) {
  if (open_.empty()) return false;
  Answer(open_.size() - 1, yes);
  return true;
}

nlohmann::json DialogStack::ToJson() const {
  nlohmann::json out = nlohmann::json::array();
  for (auto& d : open_) out.push_back(d.ToJson());
  return out;
}

}  // namespace pelluvia
