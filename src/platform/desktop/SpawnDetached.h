// Starts a desktop program with its arguments as given (no shell), in its own session, with
// standard input and output on /dev/null; the child is reaped by a waiting thread.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace pelluvia {

// `done` (optional) receives the exit status (-1 when it could not start or did not exit
// normally) on the waiting thread, not the main thread. False when the program could not start.
bool SpawnDetached(const std::vector<std::string>& argv, std::function<void(int status)> done = {});

}  // namespace pelluvia
