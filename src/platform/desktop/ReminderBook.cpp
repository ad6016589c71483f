/*
 * Turns the reminder schedule into JSON text and back, replaces its file in one step, and provides
 * the file lock that keeps the game and the helper from editing at once. Reading goes from
 * ReadReminderBook through ParseReminderBook to FromJson, writing from WriteReminderBook through
 * ToJson to WriteFileAtomically. None of these takes the lock itself: a caller that changes the
 * book holds a FileLock on the edit lock path from its read to its write, or the other side's
 * changes are lost.
 */
#include "platform/desktop/ReminderBook.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <utility>
#include <nlohmann/json.hpp>

#include "platform/Clock.h"
#include "platform/Log.h"

namespace pelluvia {

std::string ReminderBookPath(const std::string& dataDir) { return dataDir + "/reminders.json"; }
std::string ReminderEditLockPath(const std::string& dataDir) { return dataDir + "/reminders.json.lock"; }
std::string ReminderHelperLockPath(const std::string& dataDir) { return dataDir + "/reminders.pid"; }

int64_t NowUnixMillis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string FormatUtcMillis(int64_t ms) {
  // Rounds down for times before 1970 too, so millis stays within 0 to 999: -1 gives secs -1 and
  // millis 999, that is 23:59:59.999 on 31 December 1969.
  int64_t secs = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
  int millis = static_cast<int>(ms - secs * 1000);
  std::time_t t = static_cast<std::time_t>(secs);
  std::tm tm{};
  ::gmtime_r(&t, &tm);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, millis);
  return buf;
}

namespace {

// The keys and the version must match what FromJson reads.
nlohmann::json ToJson(const ReminderBook& b) {
  nlohmann::json pending = nlohmann::json::array(), shown = nlohmann::json::array();
  for (const auto& r : b.pending)
    pending.push_back({{"seq", r.seq},
                       {"at", FormatUtcMillis(r.atMs)},
                       {"title", r.title},
                       {"text", r.text},
                       {"kind", r.kind},
                       {"badge", r.badge}});
  for (const auto& s : b.shown) shown.push_back({{"id", s.id}, {"owner", s.owner}, {"bus", s.bus}});
  return {{"version", 1}, {"app", b.app},         {"channel", b.channel},
          {"nextSeq", b.nextSeq}, {"pending", pending}, {"shown", shown}};
}

// A whole number of T's range, or `fallback` when absent; false for anything else (a fraction, a
// number past the range, text), which would not convert without losing it.
template <class T>
bool Whole(const nlohmann::json& o, const char* key, T fallback, T& out) {
  const auto it = o.find(key);
  if (it == o.end()) {
    out = fallback;
    return true;
  }
  // Tested first because is_number_integer is true for unsigned numbers as well, and a value above
  // the int64_t range would not survive being read as signed.
  if (it->is_number_unsigned()) {
    const auto v = it->get<uint64_t>();
    if (!std::in_range<T>(v)) return false;
    out = static_cast<T>(v);
    return true;
  }
  if (!it->is_number_integer()) return false;
  const auto v = it->get<int64_t>();
  if (!std::in_range<T>(v)) return false;
  out = static_cast<T>(v);
  return true;
}

bool FromJson(const nlohmann::json& j, ReminderBook& b) {
  int version = 0;
  // A missing version reads as 0 and is refused like any version other than 1.
  if (!j.is_object() || !Whole(j, "version", 0, version) || version != 1) return false;
  b.app = j.value("app", "");
  b.channel = j.value("channel", "");
  if (!Whole(j, "nextSeq", int64_t{1}, b.nextSeq)) return false;
  for (const auto& p : j.value("pending", nlohmann::json::array())) {
    StoredReminder r;
    int64_t micros;
    if (!p.is_object() || !ParseIsoTime(p.value("at", ""), micros)) return false;
    r.atMs = micros / 1000;
    // The next seq is one past the largest: the largest itself must leave room for it.
    if (!Whole(p, "seq", int64_t{0}, r.seq) || r.seq == std::numeric_limits<int64_t>::max()) return false;
    r.title = p.value("title", "");
    r.text = p.value("text", "");
    r.kind = p.value("kind", "");
    if (!Whole(p, "badge", 0, r.badge)) return false;
    // Repairs a nextSeq that lags behind the entries: with nextSeq 3 and a pending seq of 7 it
    // becomes 8, so a new reminder cannot reuse a seq.
    b.nextSeq = std::max(b.nextSeq, r.seq + 1);
    b.pending.push_back(std::move(r));
  }
  for (const auto& s : j.value("shown", nlohmann::json::array())) {
    ShownNotification shown;
    if (!s.is_object() || !Whole(s, "id", 0u, shown.id)) return false;
    shown.owner = s.value("owner", "");
    shown.bus = s.value("bus", "");
    b.shown.push_back(std::move(shown));
  }
  return true;
}

}  // namespace

bool ParseReminderBook(std::string_view text, ReminderBook& book) {
  // Filled apart from book, so a failure halfway leaves no partial schedule behind. A field of the
  // wrong type makes the JSON library throw, which ends in the same empty book as a false from
  // FromJson.
  ReminderBook parsed;
  try {
    if (FromJson(nlohmann::json::parse(text), parsed)) {
      book = std::move(parsed);
      return true;
    }
  } catch (const nlohmann::json::exception&) {
  }
  book = ReminderBook{};
  return false;
}

std::string ReminderBookText(const ReminderBook& book) { return ToJson(book).dump(2) + "\n"; }

ReminderBook ReadReminderBook(const std::string& path) {
  ReminderBook book;
  std::ifstream in(path, std::ios::binary);
  if (!in) return book;
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!ParseReminderBook(text, book)) Log::Error("reminders: {} is damaged; starting from an empty schedule", path);
  return book;
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes) {
  // The temporary file sits in the same folder, as rename cannot cross file systems. Its name is
  // fixed, so two writers of one path must not overlap.
  const std::string tmp = path + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // A signal may interrupt the write before any byte went out; a short write just moves done
    // forward and the loop sends the rest.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // Synced before the rename, so that after a crash the final name does not point at contents that
  // never reached the disk.
  bool ok = done == bytes.size() && ::fsync(fd) == 0;
  // close stands first in the condition so that it runs even when ok is already false.
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  // The rename itself is durable only once the folder is synced. The new file is already in place
  // here, so a failure of this step does not change the result.
  std::string dir = std::filesystem::path(path).parent_path().string();
  int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

bool WriteReminderBook(const std::string& path, const ReminderBook& book) {
  if (WriteFileAtomically(path, ReminderBookText(book))) return true;
  Log::Error("reminders: cannot write {}", path);
  return false;
}

FileLock::FileLock(const std::string& path, bool wait) {
  // Opened without O_TRUNC, so a failed try for the helper lock leaves the running helper's
  // process id in the file. O_CLOEXEC keeps a program started later from inheriting the descriptor
  // and holding the lock on.
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) return;
  int rc;
  do rc = ::flock(fd_, LOCK_EX | (wait ? 0 : LOCK_NB));
  while (rc != 0 && errno == EINTR);
  // Without wait, a lock held elsewhere ends here: the descriptor is closed and held() is false.
  if (rc != 0) Release();
}

FileLock::~FileLock() { Release(); }

// fd_ stays set, so held() still returns true afterwards although others can now take the lock.
void FileLock::Unlock() {
  if (fd_ >= 0) ::flock(fd_, LOCK_UN);
}

// Closing the descriptor gives up the flock with it. Setting fd_ to -1 makes a second call, such
// as the destructor's, do nothing.
void FileLock::Release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace pelluvia
