#include "ServerProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/http/CurlClient.h"

extern char** environ;

namespace pelluvia::servertest {
namespace {

pid_t SpawnProgram(const std::string& binary, const std::vector<std::string>& args, const std::string& outPath) {
  std::vector<std::string> full{binary};
  full.insert(full.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : full) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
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
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int FreeLoopbackPort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
  close(s);
  return ntohs(addr.sin_port);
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
  // The port is free when chosen but another process may take it first: then try another.
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (TryStart(args)) return;
  }
  throw std::runtime_error("pelluvia-server did not come up; log: " + logPath_);
}

bool ServerProcess::TryStart(const std::vector<std::string>& args) {
  port_ = FreeLoopbackPort();
  std::vector<std::string> full = args;
  full.push_back("--listen");
  full.push_back("127.0.0.1:" + std::to_string(port_));
  pid_ = Spawn(full, logPath_);
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < giveUp) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return false;
    }
    http::Request probe;
    probe.url = root() + "health";
    probe.timeoutSec = 1.0;
    probe.connectTimeoutSec = 1.0;
    const http::Response health = http::CurlClient::Fetch(probe);
    if (health.status == 200) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid_, SIGKILL);
  WaitExit(pid_);
  pid_ = -1;
  return false;
}

int ServerProcess::Stop() {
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
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    WaitExit(pid_);
  }
}

}  // namespace pelluvia::servertest
