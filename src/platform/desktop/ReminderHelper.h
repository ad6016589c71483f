// `pelluvia --reminders --data DIR`: the reminder helper. One per data folder. It sleeps until the
// next fire time or a wake signal (SIGHUP: the schedule changed; SIGTERM/SIGINT: stop), shows what
// is due through libnotify, notes the ids it showed in the schedule, and ends when nothing is left.
// When several of one kind are due at once, only the latest is shown (see ReminderCatchUp.h).
#pragma once
#include <string>

namespace pelluvia {

// Returns the process exit code. `assetDir`: as for the game (empty: found).
int RunReminderHelper(const std::string& dataDir, const std::string& assetDir);

}  // namespace pelluvia
