/*
 * Runs programs as child processes with their output going to a file, and keeps one server child
 * alive for as long as a test needs it. Short commands are spawned, waited for and, for admin
 * commands, read back from that file. The long-lived server is spawned, then watched through its
 * log until it names its port, and over HTTP until it is healthy. pid_ records whether there is a
 * child to signal and reap: -1 means none.
 */
#include "ServerProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "platform/http/SocketClient.h"

extern char** environ;

namespace pelluvia::servertest {
namespace {

pid_t SpawnProgram(const std::string& binary, const std::vector<std::string>& args, const std::string& outPath) {
  std::vector<std::string> full{binary};
  full.insert(full.end(), args.begin(), args.end());
  // These pointers lead into the strings of `full`, so it must be complete before the first is
  // taken and outlive the spawn.
  std::vector<char*> argv;
  for (auto& a : full) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  // Descriptor 2 copies 1, so this has to follow the open for errors to land in the same file.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + full[0]);
  return pid;
}

pid_t Spawn(const std::vector<std::string>& args, const std::string& outPath) {
  return SpawnProgram(PELLUVIA_SERVER_BINARY, args, outPath);
}

int WaitExit(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  // A child ended by a signal gives -1, which no exit status (0 to 255) can be mistaken for.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int RunProgramTo(const std::string& binary, const std::vector<std::string>& args, const std::string& outPath) {
  return WaitExit(SpawnProgram(binary, args, outPath));
}

CommandResult RunServerCommand(const std::vector<std::string>& args) {
  char path[] = "/tmp/pelluvia-admin-XXXXXX";
  const int fd = mkstemp(path);
  close(fd);
  CommandResult result;
  result.exitCode = WaitExit(Spawn(args, path));
  result.out = ReadFile(path);
  unlink(path);
  return result;
}

ServerProcess::ServerProcess(std::vector<std::string> args, std::string logPath) : logPath_(std::move(logPath)) {
  // A constructor that throws gets no destructor call, so TryStart reaps the child before each
  // return of false.
  if (!TryStart(args)) throw std::runtime_error("pelluvia-server did not come up; log: " + logPath_);
}

namespace {
// The port the server says it listens on, in what it logged from `offset` on; 0 until it has.
int ListeningPort(const std::string& logPath, size_t offset) {
  const std::string log = ReadFile(logPath);
  static constexpr std::string_view kLine = "listening on 127.0.0.1:";
  const size_t at = offset < log.size() ? log.find(kLine, offset) : std::string::npos;
  return at == std::string::npos ? 0 : std::atoi(log.c_str() + at + kLine.size());
}
}  // namespace

bool ServerProcess::TryStart(const std::vector<std::string>& args) {
  // Port 0: the kernel gives the listener a port of its own. A port found free beforehand could
  // be handed to another test's server meanwhile, whose /health would then answer for this one.
  std::vector<std::string> full = args;
  full.push_back("--listen");
  full.push_back("127.0.0.1:0");
  // Measured before the spawn, because output is appended: an earlier run's port line lies before
  // this offset and is not taken for the new one.
  const size_t logStart = ReadFile(logPath_).size();
  pid_ = Spawn(full, logPath_);
  // Generous: a starved machine may take long to start it, and one that comes up is never late.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  while (std::chrono::steady_clock::now() < giveUp) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // The child is already reaped here; clearing pid_ keeps later calls from signalling a number
      // the system may have reused.
      pid_ = -1;
      return false;
    }
    if (port_ == 0) port_ = ListeningPort(logPath_, logStart);
    if (port_ != 0) {
      http::Request probe;
      probe.url = root() + "health";
      probe.timeoutSec = 1.0;
      probe.connectTimeoutSec = 1.0;
      if (http::SocketClient::Fetch(probe).status == 200) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid_, SIGKILL);
  WaitExit(pid_);
  pid_ = -1;
  return false;
}

int ServerProcess::Stop() {
  // A second Stop, or one after Kill, returns -1 without signalling anything.
  if (pid_ < 0) return -1;
  kill(pid_, SIGTERM);
  const int code = WaitExit(pid_);
  pid_ = -1;
  return code;
}

void ServerProcess::Kill() {
  if (pid_ < 0) return;
  kill(pid_, SIGKILL);
  WaitExit(pid_);
  pid_ = -1;
}

ServerProcess::~ServerProcess() {
  // Still running means SIGKILL, so a test that wants an orderly shutdown must call Stop itself.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    WaitExit(pid_);
  }
}

}  // namespace pelluvia::servertest
