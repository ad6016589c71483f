// A frame of the main scene that reports a page view (a button press), with the page views going
// nowhere, to a collector on loopback that takes connections and never answers, and to one that
// answers at once. The game's frames must not notice the difference: the views leave from a queue
// on a thread of their own.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <spdlog/spdlog.h>

#include <thread>

#include "SettledScene.h"
#include "ui/ButtonManager.h"

namespace pelluvia {
namespace {

// Listens and never accepts: connections wait in the kernel's queue, requests never get an answer.
class DeadCollector {
 public:
  DeadCollector() {
    sock_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(sock_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(sock_, 64);
    socklen_t len = sizeof addr;
    getsockname(sock_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
  }
  ~DeadCollector() { close(sock_); }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/mp/collect"; }

 private:
  int sock_ = -1;
  int port_ = 0;
};

class LiveCollector {
 public:
  LiveCollector() {
    server_.Post("/mp/collect", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LiveCollector() {
    server_.stop();
    thread_.join();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/mp/collect"; }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

void BM_DefaultSceneFrameWithAPageView(benchmark::State& state) {
  spdlog::set_level(spdlog::level::warn);  // each page view is also a log line
  DeadCollector dead;
  LiveCollector live;
  const std::string collector = state.range(0) == 0 ? "" : state.range(0) == 1 ? dead.Url() : live.Url();
  SettledScene scene(SystemLanguage::English, "pageview", collector);
  auto* buttons = scene.game->world().FindObjectOfType<ButtonManager>();
  if (!buttons) state.SkipWithError("no button dispatcher");
  for (auto _ : state) {
    buttons->OnButtonInput("option");  // nothing but its page view
    scene.game->Frames(1);
  }
  state.SetLabel(state.range(0) == 0 ? "no collector" : state.range(0) == 1 ? "dead collector" : "live collector");
}
BENCHMARK(BM_DefaultSceneFrameWithAPageView)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pelluvia
