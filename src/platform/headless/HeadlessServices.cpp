/*
 * Stands in for notifications and system calls by recording them: each request becomes an event if
 * there is a sink, and scheduled notifications and the clipboard text are also kept in memory for
 * reading back.
 */
#include "platform/headless/HeadlessServices.h"

namespace pelluvia {

void HeadlessNotifications::RegisterChannel(const std::string& id, const std::string& name, const std::string& d) {
  if (events_) events_->Emit("notify_channel", {{"id", id}, {"name", name}, {"description", d}});
}

void HeadlessNotifications::CancelAll() {
  pending.clear();
  if (events_) events_->Emit("notify_clear", nlohmann::json::object());
}

void HeadlessNotifications::Schedule(const std::string& title, const std::string& text, double delay,
                                     const std::string& channel, int, const std::string& kind) {
  // Kept even without an event sink. The delay is stored as given, nothing here counts it down,
  // and the badge number is not recorded.
  pending.push_back({title, text, channel, delay, kind});
  if (events_)
    events_->Emit("notify",
                  {{"delay", delay}, {"text", text}, {"title", title}, {"channel", channel}, {"kind", kind}});
}

void HeadlessSystem::OpenWebAddress(const std::string& url) {
  if (events_) events_->Emit("open_url", {{"url", url}});
}

void HeadlessSystem::OpenFile(const std::string& path) {
  if (events_) events_->Emit("open_file", {{"path", path}});
}

void HeadlessSystem::SetClipboardText(const std::string& text) {
  // The latest text replaces the one before.
  clipboard = text;
  if (events_) events_->Emit("clipboard", {{"text", text}});
}

}  // namespace pelluvia
