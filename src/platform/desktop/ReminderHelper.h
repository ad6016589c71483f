// `pelluvia --reminders --data DIR`: the reminder helper. One per data folder (a lock file in it; a
// helper whose folder was removed or made anew ends). It sleeps until the next fire time or a wake
// signal (SIGHUP: the schedule changed; SIGTERM/SIGINT: stop), shows what is due through libnotify,
// notes the ids it showed in the schedule, and opens the game when one is clicked. It ends, and
// removes the folder's autostart entry, when nothing is left to show and no reminder it showed is
// still waiting for a click. When several of one kind are due at once, only the latest is shown
// (see ReminderCatchUp.h).
#pragma once
#include <functional>
#include <string>

namespace pelluvia {

// Returns the process exit code. `assetDir`: as for the game (empty: found).
int RunReminderHelper(const std::string& dataDir, const std::string& assetDir);

// For tests: runs when a helper has decided to end, before it removes the autostart entry.
void SetReminderHelperEndingHook(std::function<void()> hook);

}  // namespace pelluvia
