#include "platform/desktop/DesktopNotifications.h"

#include <cmath>
#include <filesystem>

#include "platform/Log.h"
#include "platform/desktop/AutostartEntry.h"
#include "platform/desktop/NotificationBus.h"
#include "platform/desktop/ReminderBook.h"

namespace pelluvia {

namespace {
std::string Absolute(const std::string& dir) {
  std::error_code ec;
  auto p = std::filesystem::absolute(dir, ec);
  return ec ? dir : p.lexically_normal().string();
}
}  // namespace

DesktopNotifications::DesktopNotifications(const std::string& dataDir, std::string appTitle, IEventSink* events,
                                           std::string binary)
    : dataDir_(Absolute(dataDir)),
      appTitle_(std::move(appTitle)),
      binary_(std::move(binary)),
      events_(events),
      helper_(binary_, dataDir_) {}

void DesktopNotifications::RegisterChannel(const std::string& id, const std::string& name, const std::string& d) {
  // The desktop has no channels; the name is the app name the notifications carry.
  channelNames_[id] = name;
  if (events_) events_->Emit("notify_channel", {{"id", id}, {"name", name}, {"description", d}});
}

void DesktopNotifications::CancelAll() {
  if (events_) events_->Emit("notify_clear", nlohmann::json::object());
  // While nothing was scheduled since the last clear there is nothing to do (the game clears on
  // every frame while it waits for a species).
  if (known_clear_) return;
  ReminderBook before;
  {
    FileLock edit(ReminderEditLockPath(dataDir_), true);
    before = ReadReminderBook(ReminderBookPath(dataDir_));
    if (!before.empty()) {
      ReminderBook cleared;
      cleared.app = before.app;
      cleared.channel = before.channel;
      cleared.nextSeq = before.nextSeq;
      if (!WriteReminderBook(ReminderBookPath(dataDir_), cleared)) return;
    }
    helper_.Wake();  // it finds nothing left and ends
    if (!binary_.empty()) RemoveAutostartEntry(dataDir_);
    autostartWritten_ = false;
  }
  for (const auto& s : before.shown) CloseShownNotification(s.id, {s.owner, s.bus});
  known_clear_ = true;
}

void DesktopNotifications::Schedule(const std::string& title, const std::string& text, double delaySeconds,
                                    const std::string& channel, int badge, const std::string& kind) {
  if (!std::isfinite(delaySeconds)) return;
  const int64_t at = NowUnixMillis() + static_cast<int64_t>(std::llround(delaySeconds * 1000.0));
  if (events_)
    events_->Emit("notify", {{"delay", delaySeconds},
                             {"text", text},
                             {"title", title},
                             {"channel", channel},
                             {"kind", kind},
                             {"at", FormatUtcMillis(at)}});
  FileLock edit(ReminderEditLockPath(dataDir_), true);
  if (!edit.held()) {
    Log::Error("reminders: cannot lock the schedule in {}", dataDir_);
    return;
  }
  // Under the edit lock: a helper that ends now removes the entry before this writes it again.
  if (!autostartWritten_ && !binary_.empty()) autostartWritten_ = EnsureAutostartEntry(binary_, dataDir_);
  ReminderBook book = ReadReminderBook(ReminderBookPath(dataDir_));
  auto name = channelNames_.find(channel);
  book.app = name != channelNames_.end() && !name->second.empty() ? name->second : appTitle_;
  book.channel = channel;
  book.pending.push_back({book.nextSeq++, at, title, text, kind, badge});
  if (!WriteReminderBook(ReminderBookPath(dataDir_), book)) return;
  known_clear_ = false;
  helper_.WakeOrStart();
}

}  // namespace pelluvia
