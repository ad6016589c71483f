#include "platform/desktop/AutostartEntry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/Log.h"
#include "platform/desktop/ReminderBook.h"

namespace pelluvia {

std::string QuoteExecArgument(const std::string& arg) {
  std::string quoted = "\"";
  for (char c : arg) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  // The string-value escapes apply to the whole value, before the quoting is read.
  std::string out;
  for (char c : quoted) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '%': out += "%%"; break;
      default: out += c;
    }
  }
  return out;
}

std::string ExecLine(const std::vector<std::string>& args) {
  std::string line;
  for (const auto& a : args) {
    if (!line.empty()) line += ' ';
    line += QuoteExecArgument(a);
  }
  return line;
}

std::string AutostartFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (xdg && *xdg == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home && *home ? home : ".") + "/.config";
  }
  return base + "/autostart";
}

std::string AutostartEntryPath(const std::string& dataDir) {
  // FNV-1a: stable across versions and machines, and a name that needs no escaping.
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : dataDir) h = (h ^ c) * 1099511628211ull;
  char key[17];
  std::snprintf(key, sizeof key, "%016llx", static_cast<unsigned long long>(h));
  return AutostartFolder() + "/pelluvia-reminders-" + key + ".desktop";
}

namespace {
// Held on the autostart folder itself while an entry is written or removed: unlike the data
// folder's own locks, it is the same for a data folder and one made anew at its path.
class AutostartFolderLock {
 public:
  // Without `create`, a missing folder is not made: it has no entry to remove.
  explicit AutostartFolderLock(bool create) {
    std::error_code ec;
    if (create) std::filesystem::create_directories(AutostartFolder(), ec);
    fd_ = ::open(AutostartFolder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    int rc;
    do rc = ::flock(fd_, LOCK_EX);
    while (rc != 0 && errno == EINTR);
  }
  ~AutostartFolderLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  AutostartFolderLock(const AutostartFolderLock&) = delete;
  AutostartFolderLock& operator=(const AutostartFolderLock&) = delete;

 private:
  int fd_ = -1;
};

// The single entry earlier versions wrote for whichever folder scheduled last.
void RemoveEarlierEntryOf(const std::string& dataDir) {
  const std::string earlier = AutostartFolder() + "/pelluvia-reminders.desktop";
  std::ifstream in(earlier, std::ios::binary);
  if (!in) return;
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (text.find(" \"--data\" " + QuoteExecArgument(dataDir) + "\n") == std::string::npos) return;
  std::error_code ec;
  std::filesystem::remove(earlier, ec);
}
}  // namespace

std::string AutostartEntryText(const std::string& binary, const std::string& dataDir) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Pelluvia reminders\n"
         "Comment=Shows the reminders of Pelluvia while the game is closed\n"
         "Exec=" +
         ExecLine({binary, "--reminders", "--data", dataDir}) +
         "\n"
         "Terminal=false\n"
         "NoDisplay=true\n"
         "X-GNOME-Autostart-enabled=true\n";
}

bool EnsureAutostartEntry(const std::string& binary, const std::string& dataDir) {
  AutostartFolderLock lock(true);
  RemoveEarlierEntryOf(dataDir);
  const std::string path = AutostartEntryPath(dataDir);
  const std::string text = AutostartEntryText(binary, dataDir);
  {
    std::ifstream in(path, std::ios::binary);
    if (in && std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) == text) return true;
  }
  if (!WriteFileAtomically(path, text)) {
    Log::Error("reminders: cannot write the autostart entry {}", path);
    return false;
  }
  Log::Info("reminders: autostart entry {}", path);
  return true;
}

void RemoveAutostartEntry(const std::string& dataDir, const std::function<bool()>& stillTheFolders) {
  AutostartFolderLock lock(false);
  if (stillTheFolders && !stillTheFolders()) {
    Log::Info("reminders: {} was made anew; its autostart entry is its own", dataDir);
    return;
  }
  RemoveEarlierEntryOf(dataDir);
  std::error_code ec;
  if (std::filesystem::remove(AutostartEntryPath(dataDir), ec)) Log::Info("reminders: autostart entry removed");
}

}  // namespace pelluvia
