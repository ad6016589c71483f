#include "platform/desktop/ReminderHelper.h"

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "platform/Assets.h"
#include "platform/Log.h"
#include "platform/desktop/AutostartEntry.h"
#include "platform/desktop/NotificationBus.h"
#include "platform/desktop/NotifyLibrary.h"
#include "platform/desktop/ReminderBook.h"
#include "platform/desktop/ReminderCatchUp.h"
#include "platform/desktop/ReminderHelperControl.h"
#include "platform/desktop/SpawnDetached.h"

namespace pelluvia {

namespace {
// Longest sleep: the clock may jump (suspend, time set) and we look again at least this often.
constexpr int64_t kMaxSleepMs = 60'000;
// After a failed post (no notification service answered) the due reminders are kept and tried again.
constexpr int64_t kRetryMs = 30'000;
// A helper on its way out (or one that has just taken the lock and not yet written its id) may
// hold the lock for a moment.
constexpr int kLockTries = 60;
constexpr auto kLockPause = std::chrono::milliseconds(50);
// With nothing left to show, the helper stays this long after the last one it showed, so that a
// click on it still opens the game; a server that keeps notifications in a tray may keep them
// longer, and a click then does nothing.
constexpr int64_t kClickWindowMs = 10 * 60'000;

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
  Poster(Pictures pictures, std::vector<std::string> openGame)
      : pictures_(std::move(pictures)), openGame_(std::move(openGame)) {}
  ~Poster() {
    for (auto& [n, shown] : open_) gio_->object_unref(n);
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
    // Clicking the reminder opens the game (which brings forward one already running).
    notify_->notification_add_action(n, "default", r.text.c_str(), &Poster::OnClicked, this, nullptr);
    gio_->signal_connect_data(n, "closed", G_CALLBACK(&Poster::OnClosed), this, nullptr, GConnectFlags(0));
    GError* error = nullptr;
    std::optional<uint32_t> id;
    if (notify_->notification_show(n, &error)) {
      gint shown = 0;
      gio_->object_get(n, "id", &shown, nullptr);
      id = static_cast<uint32_t>(shown);
      open_[n] = {*id, NowUnixMillis()};
    } else {
      Log::Error("reminders: no notification service answered: {}", error ? error->message : "?");
      gio_->object_unref(n);
    }
    if (error) gio_->error_free(error);
    return id;
  }

  // Still on screen, shown by this helper, not cleared by the game (it is then not in the book's
  // shown list) and shown less than the click window ago: worth waiting for a click.
  bool AwaitsClicks(const ReminderBook& book, int64_t nowMs) {
    std::set<uint32_t> listed;
    for (const auto& s : book.shown) listed.insert(s.id);
    for (auto it = open_.begin(); it != open_.end();) {
      if (!listed.count(it->second.id) || nowMs - it->second.atMs >= kClickWindowMs) {
        gio_->object_unref(it->first);
        it = open_.erase(it);
      } else {
        ++it;
      }
    }
    return !open_.empty();
  }
  // When the click window of the latest one on screen ends (0: none is).
  int64_t ClickWindowEnd() const {
    int64_t end = 0;
    for (auto& [n, shown] : open_) end = std::max(end, shown.atMs + kClickWindowMs);
    return end;
  }

  // Waits at most `ms` for a signal on `signals` (a signalfd) or a change on `watch` (an inotify
  // descriptor) while the main context dispatches the notification server's calls back (clicks,
  // closes). The signal's number, or 0.
  int Wait(int signals, int watch, int64_t ms) {
    GMainContext* context = gio_ ? gio_->main_context_default() : nullptr;
    const bool useContext = context && gio_->main_context_acquire(context);
    std::vector<GPollFD> fds(8);
    gint priority = 0, contextTimeout = -1, n = 0;
    if (useContext) {
      gio_->main_context_prepare(context, &priority);
      while ((n = gio_->main_context_query(context, priority, &contextTimeout, fds.data(),
                                           static_cast<gint>(fds.size()))) > static_cast<gint>(fds.size()))
        fds.resize(static_cast<size_t>(n));
    }
    std::vector<pollfd> polled(2 + static_cast<size_t>(n));
    polled[0] = {signals, POLLIN, 0};
    polled[1] = {watch, POLLIN, 0};
    for (gint i = 0; i < n; ++i) polled[2 + i] = {fds[i].fd, static_cast<short>(fds[i].events), 0};
    int timeout = static_cast<int>(std::min<int64_t>(ms, 1 << 30));
    if (contextTimeout >= 0) timeout = std::min(timeout, static_cast<int>(contextTimeout));
    if (::poll(polled.data(), polled.size(), timeout) < 0) polled[0].revents = 0;
    if (useContext) {
      for (gint i = 0; i < n; ++i) fds[i].revents = static_cast<gushort>(polled[2 + i].revents);
      if (gio_->main_context_check(context, priority, fds.data(), n)) gio_->main_context_dispatch(context);
      gio_->main_context_release(context);
    }
    if (polled[1].revents & POLLIN) {
      char events[4096];
      while (::read(watch, events, sizeof events) > 0) {
      }
    }
    if (!(polled[0].revents & POLLIN)) return 0;
    signalfd_siginfo info{};
    return ::read(signals, &info, sizeof info) == sizeof info ? static_cast<int>(info.ssi_signo) : 0;
  }

  void Close(uint32_t id, const NotificationServer& server) { CloseShownNotification(id, server); }

 private:
  struct Shown {
    uint32_t id;
    int64_t atMs;
  };

  static void OnClicked(NotifyNotification*, char*, gpointer self) {
    auto* poster = static_cast<Poster*>(self);
    Log::Info("reminders: clicked; opening the game");
    if (poster->openGame_.empty() || !SpawnDetached(poster->openGame_)) Log::Error("reminders: cannot start the game");
  }
  static void OnClosed(NotifyNotification* n, gpointer self) {
    auto* poster = static_cast<Poster*>(self);
    auto it = poster->open_.find(n);
    if (it == poster->open_.end()) return;
    poster->open_.erase(it);
    poster->gio_->object_unref(n);
  }

  Pictures pictures_;
  std::vector<std::string> openGame_;
  std::map<NotifyNotification*, Shown> open_;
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

// The lock this helper holds is still the folder's: a folder removed and made again (or moved
// away) has a new lock file, whose helper serves it now.
bool StillTheFoldersHelper(int lockFd, const std::string& lockPath) {
  struct stat held {}, now {};
  return ::fstat(lockFd, &held) == 0 && ::stat(lockPath.c_str(), &now) == 0 && held.st_dev == now.st_dev &&
         held.st_ino == now.st_ino;
}

// The folder's autostart entry is this helper's to remove: its lock file is still the one it held,
// or the folder is gone (removed or moved away, not made again: an entry would start nothing).
bool EntryStillItsOwn(int lockFd, const std::string& dataDir) {
  std::error_code ec;
  const bool gone = !std::filesystem::exists(dataDir, ec) && !ec;
  return gone || StillTheFoldersHelper(lockFd, ReminderHelperLockPath(dataDir));
}

std::function<void()>& EndingHook() {
  static std::function<void()> hook;
  return hook;
}
}  // namespace

void SetReminderHelperEndingHook(std::function<void()> hook) { EndingHook() = std::move(hook); }

int RunReminderHelper(const std::string& dataDirGiven, const std::string& assetDir) {
  // Before any thread exists (GDBus starts one), so every thread leaves these to the signalfd.
  sigset_t wake;
  sigemptyset(&wake);
  sigaddset(&wake, SIGHUP);
  sigaddset(&wake, SIGTERM);
  sigaddset(&wake, SIGINT);
  pthread_sigmask(SIG_BLOCK, &wake, nullptr);

  std::error_code ec;
  const std::string dataDir = std::filesystem::absolute(dataDirGiven, ec).lexically_normal().string();
  std::optional<FileLock> self;
  const ReminderHelperControl others(SelfExecutable(), dataDir);
  for (int i = 0; i < kLockTries; ++i) {
    if (i) std::this_thread::sleep_for(kLockPause);
    self.emplace(ReminderHelperLockPath(dataDir), false);
    if (self->held()) break;
    // One that serves the folder and is not ending: waiting out the tries would only keep two
    // helpers of one folder alive meanwhile.
    if (pid_t serving = others.RunningPid()) {
      Log::Info("reminders: helper {} already serves {}", serving, dataDir);
      return 0;
    }
  }
  if (!self->held()) {
    Log::Info("reminders: a helper already runs for {}", dataDir);
    return 0;
  }
  WritePid(self->fd());
  Log::Info("reminders: helper {} for {}", ::getpid(), dataDir);
  const int signals = ::signalfd(-1, &wake, SFD_CLOEXEC);
  // The lock file unlinked or moved (the folder removed or moved away) wakes the helper at once.
  const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (watch >= 0) ::inotify_add_watch(watch, ReminderHelperLockPath(dataDir).c_str(), IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF);

  const std::filesystem::path pictures = FindAssetRoot(assetDir) / "Sprites" / "notify";
  std::vector<std::string> openGame;
  if (std::string self = SelfExecutable(); !self.empty()) openGame = {self, "--data", dataDir};
  if (!assetDir.empty()) openGame.insert(openGame.end(), {"--assets", assetDir});
  Poster poster({FileUri(pictures / "icon_0.png"), FileUri(pictures / "icon_1.png")}, openGame);
  const std::string bookPath = ReminderBookPath(dataDir), editPath = ReminderEditLockPath(dataDir);

  for (;;) {
    if (!StillTheFoldersHelper(self->fd(), ReminderHelperLockPath(dataDir))) {
      Log::Info("reminders: {} was removed or made anew; its own helper serves it, this one ends", dataDir);
      return 0;
    }
    ReminderBook book;
    {
      FileLock edit(editPath, true);
      book = ReadReminderBook(bookPath);
      if (book.pending.empty() && !poster.AwaitsClicks(book, NowUnixMillis())) {
        // Let go of the helper lock first: a game waiting for the edit lock then starts a new one.
        // Its entry goes too, under the edit lock, so a game scheduling now writes it again after.
        // The folder may be removed and made anew by now, with its entry written by its new game:
        // asked under the entries' own lock, with the old lock file kept open so that a new one
        // cannot take over its identity.
        WritePid(self->fd(), true);
        self->Unlock();
        if (EndingHook()) EndingHook()();
        RemoveAutostartEntry(dataDir, [&] { return EntryStillItsOwn(self->fd(), dataDir); });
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
    else if (plan.later.empty() && !done.empty()) next = NowUnixMillis();  // all done: anything left?
    if (int64_t end = poster.ClickWindowEnd(); end > 0 && book.pending.empty()) next = std::min(next, end);
    const int64_t waitMs = std::max<int64_t>(0, next - NowUnixMillis());
    if (waitMs == 0) continue;
    int sig = poster.Wait(signals, watch, waitMs);
    if (sig == SIGTERM || sig == SIGINT) {
      WritePid(self->fd(), true);
      Log::Info("reminders: stopped by signal {}", sig);
      return 0;
    }
    // SIGHUP, the timeout or an interruption: read the schedule again.
  }
}

}  // namespace pelluvia
