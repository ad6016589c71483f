#include "platform/desktop/ReminderHelper.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <thread>

#include "platform/Assets.h"
#include "platform/Log.h"
#include "platform/desktop/NotificationBus.h"
#include "platform/desktop/NotifyLibrary.h"
#include "platform/desktop/ReminderBook.h"
#include "platform/desktop/ReminderCatchUp.h"

namespace pelluvia {

namespace {
// Longest sleep: the clock may jump (suspend, time set) and we look again at least this often.
constexpr int64_t kMaxSleepMs = 60'000;
// After a failed post (no notification service answered) the due reminders are kept and tried again.
constexpr int64_t kRetryMs = 30'000;
// A helper being replaced may still hold the lock for a moment.
constexpr int kLockTries = 60;
constexpr auto kLockPause = std::chrono::milliseconds(50);

std::string FileUri(const std::filesystem::path& p) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(p, ec)) {
    Log::Error("reminders: missing notification picture {}", p.string());
    return {};
  }
  const GioApi* g = LoadGio();
  if (!g) return {};
  gchar* uri = g->filename_to_uri(std::filesystem::absolute(p, ec).c_str(), nullptr, nullptr);
  std::string out = uri ? uri : "";
  g->free(uri);
  return out;
}

struct Pictures {
  std::string icon, image;
};

class Poster {
 public:
  explicit Poster(Pictures pictures) : pictures_(std::move(pictures)) {}
  ~Poster() {
    if (notify_ && notify_->is_initted()) notify_->uninit();
  }

  // Shows one reminder; the id the server gave it, or nothing when no server answered (or the
  // library is missing: the reminder is kept and tried again, like any failed post).
  std::optional<uint32_t> Show(const std::string& app, const StoredReminder& r) {
    if (!notify_ || !gio_) return std::nullopt;
    if (!notify_->is_initted()) {
      if (!notify_->init(app.c_str())) return std::nullopt;
    } else if (app != app_) {
      notify_->set_app_name(app.c_str());
    }
    app_ = app;
    // The game's reminders have an empty title; the app's name reads better than an empty line.
    const std::string summary = r.title.empty() ? app : r.title;
    NotifyNotification* n = notify_->notification_new(summary.c_str(), r.text.c_str(),
                                                      pictures_.icon.empty() ? nullptr : pictures_.icon.c_str());
    if (!pictures_.image.empty())
      notify_->notification_set_hint(n, "image-path", gio_->variant_new_string(pictures_.image.c_str()));
    GError* error = nullptr;
    std::optional<uint32_t> id;
    if (notify_->notification_show(n, &error)) {
      gint shown = 0;
      gio_->object_get(n, "id", &shown, nullptr);
      id = static_cast<uint32_t>(shown);
    } else {
      Log::Error("reminders: no notification service answered: {}", error ? error->message : "?");
    }
    if (error) gio_->error_free(error);
    gio_->object_unref(n);
    return id;
  }

  void Close(uint32_t id, const NotificationServer& server) { CloseShownNotification(id, server); }

 private:
  Pictures pictures_;
  std::string app_;
  const GioApi* gio_ = LoadGio();
  const NotifyApi* notify_ = LoadNotify();
};

// "<pid>" while it runs; "done <pid>" once it has decided to end, so the game that started it
// knows to start another rather than wake this one.
void WritePid(int fd, bool done = false) {
  std::string text = (done ? "done " : "") + std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()))
    Log::Error("reminders: cannot write the helper's process id");
}
}  // namespace

int RunReminderHelper(const std::string& dataDirGiven, const std::string& assetDir) {
  // Before any thread exists (GDBus starts one), so every thread leaves these to sigtimedwait.
  sigset_t wake;
  sigemptyset(&wake);
  sigaddset(&wake, SIGHUP);
  sigaddset(&wake, SIGTERM);
  sigaddset(&wake, SIGINT);
  pthread_sigmask(SIG_BLOCK, &wake, nullptr);

  std::error_code ec;
  const std::string dataDir = std::filesystem::absolute(dataDirGiven, ec).lexically_normal().string();
  std::optional<FileLock> self;
  for (int i = 0; i < kLockTries; ++i) {
    if (i) std::this_thread::sleep_for(kLockPause);
    self.emplace(ReminderHelperLockPath(dataDir), false);
    if (self->held()) break;
  }
  if (!self->held()) {
    Log::Info("reminders: a helper already runs for {}", dataDir);
    return 0;
  }
  WritePid(self->fd());
  Log::Info("reminders: helper {} for {}", ::getpid(), dataDir);

  const std::filesystem::path pictures = FindAssetRoot(assetDir) / "Sprites" / "notify";
  Poster poster({FileUri(pictures / "icon_0.png"), FileUri(pictures / "icon_1.png")});
  const std::string bookPath = ReminderBookPath(dataDir), editPath = ReminderEditLockPath(dataDir);

  for (;;) {
    ReminderBook book;
    {
      FileLock edit(editPath, true);
      book = ReadReminderBook(bookPath);
      if (book.pending.empty()) {
        // Let go of the helper lock first: a game waiting for the edit lock then starts a new one.
        WritePid(self->fd(), true);
        self->Release();
        Log::Info("reminders: nothing left; helper ends");
        return 0;
      }
    }

    std::vector<DueItem> items;
    for (const auto& r : book.pending) items.push_back({r.atMs, r.kind});
    const CatchUpPlan plan = PlanCatchUp(items, NowUnixMillis());
    std::set<int64_t> done;  // seqs shown or passed over
    std::vector<std::pair<int64_t, uint32_t>> shown;
    for (size_t i : plan.dropped) {
      Log::Info("reminders: passed over \"{}\", due {}: a later one of its kind is due too", book.pending[i].text,
                FormatUtcMillis(book.pending[i].atMs));
      done.insert(book.pending[i].seq);
    }
    bool failed = false;
    std::optional<NotificationServer> server;
    for (size_t i : plan.now) {
      const StoredReminder& r = book.pending[i];
      auto id = poster.Show(book.app.empty() ? "Pelluvia" : book.app, r);
      if (!id) {
        failed = true;
        break;
      }
      if (!server) server = CurrentNotificationServer();
      Log::Info("reminders: shown {} \"{}\", due {}", *id, r.text, FormatUtcMillis(r.atMs));
      done.insert(r.seq);
      shown.emplace_back(r.seq, *id);
    }

    if (!done.empty()) {
      FileLock edit(editPath, true);
      ReminderBook now = ReadReminderBook(bookPath);
      std::set<int64_t> stillPending;
      for (const auto& r : now.pending) stillPending.insert(r.seq);
      std::erase_if(now.pending, [&](const StoredReminder& r) { return done.count(r.seq) > 0; });
      for (auto [seq, id] : shown) {
        NotificationServer by = server.value_or(NotificationServer{});
        if (stillPending.count(seq))
          now.shown.push_back({id, by.owner, by.bus});
        else
          poster.Close(id, by);  // cleared by the game while it was being shown
      }
      WriteReminderBook(bookPath, now);
    }

    // Sleep until the next fire time, a wake signal, or the longest sleep.
    int64_t next = NowUnixMillis() + kMaxSleepMs;
    for (size_t i : plan.later) next = std::min(next, book.pending[i].atMs);
    if (failed) next = std::min(next, NowUnixMillis() + kRetryMs);
    else if (plan.later.empty()) next = NowUnixMillis();  // all done: look whether anything is left
    const int64_t waitMs = std::max<int64_t>(0, next - NowUnixMillis());
    if (waitMs == 0) continue;
    timespec ts{static_cast<time_t>(waitMs / 1000), static_cast<long>(waitMs % 1000) * 1000000L};
    siginfo_t info;
    int sig = ::sigtimedwait(&wake, &info, &ts);
    if (sig == SIGTERM || sig == SIGINT) {
      WritePid(self->fd(), true);
      Log::Info("reminders: stopped by signal {}", sig);
      return 0;
    }
    // SIGHUP, the timeout or an interruption: read the schedule again.
  }
}

}  // namespace pelluvia
