// The XDG autostart entries that start the reminder helpers again at the next login: one per data
// folder, so two games on one account keep their own, and each goes once its folder's reminders
// are all clear.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace pelluvia {

// One argument of a desktop entry's Exec key: quoted, with `"`, `` ` ``, `$` and `\` escaped
// inside the quotes, then the string-value escapes (`\\`, `\n`, `\t`, `\r`) and `%%` for `%`.
std::string QuoteExecArgument(const std::string& arg);
std::string ExecLine(const std::vector<std::string>& args);

// $XDG_CONFIG_HOME/autostart (or ~/.config/autostart).
std::string AutostartFolder();
// pelluvia-reminders-<16 hex digits of the folder's path>.desktop in the autostart folder.
std::string AutostartEntryPath(const std::string& dataDir);
std::string AutostartEntryText(const std::string& binary, const std::string& dataDir);
// Writes the folder's entry unless it already says exactly this; false when it cannot be written.
// The one entry of earlier versions (pelluvia-reminders.desktop) goes when it names this folder.
bool EnsureAutostartEntry(const std::string& binary, const std::string& dataDir);
// Removes the folder's entry (and an earlier version's naming this folder). With `stillTheFolders`,
// only when it holds, asked under the lock every write and removal of the entries takes: the same
// path made anew as another folder cannot have its entry written between the question and the removal.
void RemoveAutostartEntry(const std::string& dataDir, const std::function<bool()>& stillTheFolders = {});

}  // namespace pelluvia
