// co_await http_get inside a delayed routine: the reply comes back at a frame boundary, in the
// routine pass, and a routine that ends early never sees it.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <optional>
#include <thread>

#include "platform/World.h"
#include "platform/http/SocketClient.h"
#include "platform/http/HttpAwait.h"

namespace pelluvia {
namespace {

class Fetcher : public Component {
 public:
  std::string url;
  std::optional<http::Response> reply;
  long long resumedOnFrame = -1;
  void Start() override { StartCoroutine(Fetch()); }
  Routine Fetch() {
    http::Response r = co_await http_get(url);
    resumedOnFrame = world().time().frameCount;
    reply = std::move(r);
  }
};

class HttpAwaitTest : public ::testing::Test {
 protected:
  HttpAwaitTest() {
    server_.Get("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("[1]", "application/json"); });
    server_.Get("/gone", [](const httplib::Request&, httplib::Response& res) {
      res.status = 410;
      res.set_content("gone", "text/plain");
    });
    server_.set_keep_alive_max_count(1);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // A stop() before the loop runs would be lost and the join would hang.
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~HttpAwaitTest() override {
    server_.stop();
    thread_.join();
  }
  std::string Url(const char* path) { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  // Steps until `done`, polling the client before each frame as the frame loop does.
  void RunUntil(World& world, http::SocketClient* client, const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      if (client) client->Poll();
      world.Step(1.0 / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

TEST_F(HttpAwaitTest, RoutineResumesWithTheReply) {
  http::SocketClient client;
  Services s;
  s.http = &client;
  World world(s);
  for (auto [path, ok, error] : {std::tuple{"/hello", true, ""}, std::tuple{"/gone", false, "410 Gone"}}) {
    auto& f = world.CreateObject("fetcher").AddComponent<Fetcher>();
    f.url = Url(path);
    RunUntil(world, &client, [&] { return f.reply.has_value(); });
    ASSERT_TRUE(f.reply.has_value()) << path;
    EXPECT_EQ(f.reply->ok(), ok);
    EXPECT_EQ(f.reply->error, error);
  }
}

TEST_F(HttpAwaitTest, ReplyWaitsForTheRoutinePassNotThePoll) {
  http::SocketClient client;
  Services s;
  s.http = &client;
  World world(s);
  auto& f = world.CreateObject("fetcher").AddComponent<Fetcher>();
  f.url = Url("/hello");
  world.Step(1.0 / 60);  // starts the routine, which sends the request
  // However long the reply has been in, polling alone resumes nothing: that is the routine pass's job.
  for (int i = 0; i < 100; ++i) {
    client.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_FALSE(f.reply.has_value());
  RunUntil(world, &client, [&] { return f.reply.has_value(); });
  ASSERT_TRUE(f.reply.has_value());
  EXPECT_GT(f.resumedOnFrame, 1);
}

TEST_F(HttpAwaitTest, DestroyedOwnerNeverResumes) {
  http::SocketClient client;
  Services s;
  s.http = &client;
  World world(s);
  GameObject& o = world.CreateObject("fetcher");
  auto& f = o.AddComponent<Fetcher>();
  f.url = Url("/hello");
  world.Step(1.0 / 60);
  world.Destroy(&o);
  world.Step(1.0 / 60);
  // The reply still arrives at the client; delivering it must touch nothing that is gone.
  http::SocketClient::Fetch({Url("/hello")});
  for (int i = 0; i < 50; ++i) {
    client.Poll();
    world.Step(1.0 / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(world.objects().empty());
}

TEST_F(HttpAwaitTest, WorldWithoutAClientResumesWithAnError) {
  World world(Services{});
  auto& f = world.CreateObject("fetcher").AddComponent<Fetcher>();
  f.url = Url("/hello");
  RunUntil(world, nullptr, [&] { return f.reply.has_value(); });
  ASSERT_TRUE(f.reply.has_value());
  EXPECT_FALSE(f.reply->ok());
}

}  // namespace
}  // namespace pelluvia
