// Any bytes as a driver script, run line by line against a small world (a button, a panel with a
// button, a text field): every line either acts or returns its error, without a crash, a hang or
// undefined behaviour; the clock stays where date strings can be read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "platform/BackgroundWork.h"
#include "platform/Clock.h"
#include "platform/Toasts.h"
#include "platform/Widgets.h"
#include "platform/World.h"
#include "platform/driver/ScriptHost.h"

using namespace pelluvia;

// The world polls its background workers when it has them; this one has none, so the workers
// stay out.
void BackgroundWork::Poll() {}

namespace {

class MemoryPreferences : public IPreferences {
 public:
  int GetInt(const std::string& k, int d) const override {
    auto it = v_.find(k);
    return it != v_.end() && std::holds_alternative<int>(it->second) ? std::get<int>(it->second) : d;
  }
  std::string GetString(const std::string& k, const std::string& d) const override {
    auto it = v_.find(k);
    return it != v_.end() && std::holds_alternative<std::string>(it->second) ? std::get<std::string>(it->second) : d;
  }
  void SetInt(const std::string& k, int value) override { v_[k] = value; }
  void SetString(const std::string& k, const std::string& value) override { v_[k] = value; }
  bool HasKey(const std::string& k) const override { return v_.count(k) > 0; }
  void DeleteKey(const std::string& k) override { v_.erase(k); }
  bool Save() override { return true; }
  std::map<std::string, PrefValue> All() const override { return v_; }

 private:
  std::map<std::string, PrefValue> v_;
};

class NoEvents : public IEventSink {
 public:
  void Emit(const std::string&, nlohmann::json) override {}
};

// Frames are counted, not run one by one: a week of them is a legal line.
class FuzzHost : public ScriptHost {
 public:
  FuzzHost() : clock_(1'704'067'200'000'000, "UTC"), toasts_(&events_) {
    Services s;
    s.clock = &clock_;
    s.prefs = &prefs_;
    s.events = &events_;
    s.toasts = &toasts_;
    world_ = std::make_unique<World>(s);
    world_->CreateObject("food").AddComponent<Button>();
    GameObject& panel = world_->CreateObject("panel");
    panel.AddComponent<Panel>();
    GameObject& ok = world_->CreateObject("ok");
    ok.transform.SetParent(&panel);
    ok.AddComponent<Button>();
    world_->CreateObject("field").AddComponent<InputField>();
    world_->CreateObject("day").AddComponent<Text>();
  }
  World& world() override { return *world_; }
  IPreferences& preferences() override { return prefs_; }
  IEventSink& eventSink() override { return events_; }
  void Frames(long long n) override {
    if (n < 0) std::abort();
    clock_.Advance(static_cast<double>(n) / 60.0);
    for (long long i = 0; i < std::min(n, 3LL); ++i) world_->Step(1.0 / 60.0);
  }
  void AdvanceClock(double seconds) override { clock_.Advance(seconds); }
  void SetClock(int64_t unixMicros) override { clock_.Set(unixMicros); }
  bool AnswerOldestDialog(bool) override { return false; }
  nlohmann::json OpenDialogs() override { return nlohmann::json::array(); }
  void Pause() override { world_->SetPaused(true); }
  void Resume() override { world_->SetPaused(false); }
  void Launch() override {}
  std::string Shot(const std::string&) override { return "no pictures here"; }

  int64_t now() { return clock_.NowUnixMicros(); }

 private:
  ManualClock clock_;
  MemoryPreferences prefs_;
  NoEvents events_;
  Toasts toasts_;
  std::unique_ptr<World> world_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzHost host;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  for (std::string line; std::getline(in, line);) {
    ExecScriptLine(host, line);
    if (!InClockRange(host.now())) std::abort();
  }
  return 0;
}
