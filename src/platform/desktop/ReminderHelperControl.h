// The game's side of the reminder helper: wakes the running one with SIGHUP (it then rereads the
// schedule, and exits when nothing is left), or starts one, detached in its own session.
// Call these with the schedule's edit lock held, so a helper deciding to exit cannot miss a wake.
#pragma once
#include <sys/types.h>

#include <string>

namespace pelluvia {

class ReminderHelperControl {
 public:
  ReminderHelperControl(std::string binary, std::string dataDir);
  ~ReminderHelperControl();

  // Wakes the helper, starting it when none runs.
  void WakeOrStart();
  // Wakes the helper only if one runs.
  void Wake();
  // The running helper's process id, or 0 (also 0 while one is starting and has not said yet).
  pid_t RunningPid() const;

 private:
  void Reap();
  // Wakes a helper that will read the schedule after now; false when there is none.
  bool Signal();
  bool Start();

  std::string binary_, dataDir_;
  pid_t child_ = 0;  // the helper this process started, until it is reaped
};

// The absolute path of the running program.
std::string SelfExecutable();

}  // namespace pelluvia
