#include "platform/desktop/AutostartEntry.h"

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
  RemoveEarlierEntryOf(dataDir);
  const std::string path = AutostartEntryPath(dataDir);
  const std::string text = AutostartEntryText(binary, dataDir);
  {
    std::ifstream in(path, std::ios::binary);
    if (in && std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) == text) return true;
  }
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  if (!WriteFileAtomically(path, text)) {
    Log::Error("reminders: cannot write the autostart entry {}", path);
    return false;
  }
  Log::Info("reminders: autostart entry {}", path);
  return true;
}

void RemoveAutostartEntry(const std::string& dataDir) {
  RemoveEarlierEntryOf(dataDir);
  std::error_code ec;
  if (std::filesystem::remove(AutostartEntryPath(dataDir), ec)) Log::Info("reminders: autostart entry removed");
}

}  // namespace pelluvia
