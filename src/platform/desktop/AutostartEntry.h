// The XDG autostart entry that starts the reminder helper again at the next login.
#pragma once
#include <string>
#include <vector>

namespace pelluvia {

// One argument of a desktop entry's Exec key: quoted, with `"`, `` ` ``, `$` and `\` escaped
// inside the quotes, then the string-value escapes (`\\`, `\n`, `\t`, `\r`) and `%%` for `%`.
std::string QuoteExecArgument(const std::string& arg);
std::string ExecLine(const std::vector<std::string>& args);

// $XDG_CONFIG_HOME/autostart/pelluvia-reminders.desktop, or ~/.config/autostart/...
std::string AutostartEntryPath();
std::string AutostartEntryText(const std::string& binary, const std::string& dataDir);
// Writes the entry unless it already says exactly this; false when it cannot be written.
bool EnsureAutostartEntry(const std::string& binary, const std::string& dataDir);

}  // namespace pelluvia
