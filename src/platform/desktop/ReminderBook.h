// The reminder schedule kept beside the preference store ("reminders.json"), shared by the game,
// which writes it, and the reminder helper, which shows what falls due and notes what it showed.
// Every read-modify-write happens under the edit lock; writes replace the file atomically.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelluvia {

struct StoredReminder {
  int64_t seq = 0;   // unique within the file, so the helper can find what it showed
  int64_t atMs = 0;  // fire time, Unix milliseconds (UTC); stored as ISO 8601 with Z
  std::string title, text, kind;
  int badge = 0;
};

// A notification already on screen. Ids belong to one notification server on one bus, so the
// server's bus name and the bus id are kept with it: a stale id is never closed on another server.
struct ShownNotification {
  uint32_t id = 0;
  std::string owner, bus;
};

struct ReminderBook {
  std::string app;      // the app name the notifications carry
  std::string channel;  // the channel they were scheduled on
  int64_t nextSeq = 1;
  std::vector<StoredReminder> pending;
  std::vector<ShownNotification> shown;

  bool empty() const { return pending.empty() && shown.empty(); }
};

std::string ReminderBookPath(const std::string& dataDir);
// A missing file is an empty book; a damaged one is logged and read as empty.
ReminderBook ReadReminderBook(const std::string& path);
// The file's text read into `book`; false (and `book` as good as empty) when it is not a book.
bool ParseReminderBook(std::string_view text, ReminderBook& book);
// The file's text of a book.
std::string ReminderBookText(const ReminderBook& book);
// Writes a temporary file, syncs it, renames it over `path` and syncs the folder. False on failure.
bool WriteReminderBook(const std::string& path, const ReminderBook& book);

std::string FormatUtcMillis(int64_t ms);
int64_t NowUnixMillis();

// Writes `bytes` to `path` atomically (temporary file, fsync, rename, fsync of the folder).
bool WriteFileAtomically(const std::string& path, const std::string& bytes);

// An exclusive flock on a file, held while the object lives. `wait`: block until it is free.
class FileLock {
 public:
  FileLock(const std::string& path, bool wait);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool held() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  void Release();
  // Lets others take the lock but keeps the file open, so that its identity (device and inode)
  // cannot pass to a file made after this one is removed.
  void Unlock();

 private:
  int fd_ = -1;
};

// The lock every edit of the book takes; the helper also holds it while it decides to exit.
std::string ReminderEditLockPath(const std::string& dataDir);
// Held by the running helper for its whole life; the file holds its process id.
std::string ReminderHelperLockPath(const std::string& dataDir);

}  // namespace pelluvia
