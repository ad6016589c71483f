// The real pelluvia-server binary, started on a loopback port of its own for one test and stopped with
// SIGTERM at the end; plus its admin subcommands run to completion.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace pelluvia::servertest {

struct CommandResult {
  int exitCode = -1;
  std::string out;
};

// Runs the server binary with `args` (no shell) and waits for it.
CommandResult RunServerCommand(const std::vector<std::string>& args);
// Runs `binary` with `args` (no shell), its output and errors appended to `outPath`; the exit status.
int RunProgramTo(const std::string& binary, const std::vector<std::string>& args, const std::string& outPath);

class ServerProcess {
 public:
  // Starts the binary with `args` plus --listen on a port the kernel picks; waits until /health answers.
  ServerProcess(std::vector<std::string> args, std::string logPath);
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  int port() const { return port_; }
  std::string root() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  const std::string& logPath() const { return logPath_; }
  // SIGTERM, then waits; returns the exit status (or -1 if it had to be killed).
  int Stop();
  // SIGKILL, then waits: a crash, with no chance to finish anything.
  void Kill();

 private:
  bool TryStart(const std::vector<std::string>& args);
  pid_t pid_ = -1;
  int port_ = 0;
  std::string logPath_;
};

std::string ReadFile(const std::string& path);

}  // namespace pelluvia::servertest
