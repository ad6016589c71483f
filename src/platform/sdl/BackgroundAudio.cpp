#include "platform/sdl/BackgroundAudio.h"

#include <SDL.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Threads.h"
#include "platform/sdl/SdlAudio.h"

namespace pelluvia {

namespace {
class PendingClip;
class PendingPlayer;

// Without threads (the browser) the device opens and the clips decode on the game's thread, in
// Poll, one clip a frame.
constexpr bool kWorker = kHasThreads;
}  // namespace

// Shared by the service, its clips and its players, which may outlive it.
struct BackgroundAudio::Hub {
  std::filesystem::path assetRoot;
  std::vector<PendingPlayer*> players;  // game thread only

  mutable std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::shared_ptr<PendingClip>> queue;  // clips waiting for the worker
  std::unique_ptr<SdlAudio> audio;                 // set by the worker once open
  bool opened = false;                             // the worker's opening ended
  bool busy = false;                               // the worker is decoding
  bool stopping = false;
  bool started = false;      // game thread: the worker runs
  bool attached = false;     // game thread: the players have their real ones
  bool closed = false;       // game thread: the service is gone, everything is quiet
  bool ownsSubsystem = false;
  bool noDevice = false;     // game thread: the subsystem would not start; all stays silent
  std::thread worker;

  SdlAudio* device() {
    std::lock_guard lock(mutex);
    return opened ? audio.get() : nullptr;
  }
  void Open();
  // Decodes the oldest clip waiting (called with the lock held; it is let go while decoding).
  void DecodeOne(std::unique_lock<std::mutex>& lock);
  void Work();
};

namespace {

class PendingClip : public AudioClip {
 public:
  PendingClip(std::string name, std::filesystem::path resourcePath)
      : AudioClip(std::move(name), 0), resourcePath_(std::move(resourcePath)) {}
  // The decoded clip, or null while decoding or when it cannot be decoded; `ready` says which.
  std::shared_ptr<const AudioClip> Decoded(const BackgroundAudio::Hub& hub, bool& ready) const {
    std::lock_guard lock(hub.mutex);
    ready = ready_;
    return decoded_;
  }
  const std::string& resourcePath() const { return resourcePath_.native(); }
  void Finish(std::shared_ptr<const AudioClip> decoded) {  // under the hub's lock
    decoded_ = std::move(decoded);
    ready_ = true;
  }

 private:
  std::filesystem::path resourcePath_;
  std::shared_ptr<const AudioClip> decoded_;
  bool ready_ = false;
};

// What the game asked of a player, kept until the device and the clip are there to do it.
class PendingPlayer : public IAudioPlayer {
 public:
  PendingPlayer(std::shared_ptr<BackgroundAudio::Hub> hub, AudioPlayerKind kind) : hub_(std::move(hub)), kind_(kind) {
    hub_->players.push_back(this);
    if (SdlAudio* device = hub_->attached ? hub_->device() : nullptr) Attach(*device);
  }
  ~PendingPlayer() override {
    auto& list = hub_->players;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }

  void Attach(SdlAudio& device) {
    real_ = device.CreatePlayer(kind_);
    real_->SetVolume(volume_);
    real_->SetLoop(loop_);
    Sync();
  }
  void Detach() { real_.reset(); }

  // Starts the playback asked for once its clip is decoded.
  void Sync() {
    if (!real_ || !wanted_ || started_) return;
    bool ready = false;
    auto decoded = Decode(clip_, ready);
    if (!ready) return;
    started_ = true;
    real_->SetClip(decoded);
    real_->SetVolume(volume_);
    real_->SetLoop(loop_);
    real_->Play();
  }

  void SetClip(std::shared_ptr<const AudioClip> clip) override {
    Stop();
    clip_ = std::move(clip);
  }
  const std::shared_ptr<const AudioClip>& clip() const override { return clip_; }
  void SetVolume(float v) override {
    volume_ = std::clamp(v, 0.0f, 1.0f);
    if (real_) real_->SetVolume(volume_);
  }
  float volume() const override { return volume_; }
  void SetLoop(bool loop) override {
    loop_ = loop;
    if (real_) real_->SetLoop(loop);
  }
  bool loop() const override { return loop_; }
  void Play() override {
    Stop();
    if (!clip_) return;
    wanted_ = true;
    Sync();
  }
  void Stop() override {
    wanted_ = started_ = false;
    if (real_) real_->Stop();
  }
  void PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volumeScale) override {
    // An effect not yet decoded is skipped: heard late it would belong to nothing.
    bool ready = false;
    auto decoded = Decode(clip, ready);
    if (real_ && decoded) real_->PlayOneShot(decoded, volumeScale);
  }
  bool isPlaying() const override {
    if (hub_->closed) return false;
    if (started_) return real_ && real_->isPlaying();
    // Asked for and about to start; without a device, music goes on silently as on a mute one.
    return hub_->noDevice ? wanted_ && clip_ && loop_ : wanted_;
  }

 private:
  std::shared_ptr<const AudioClip> Decode(const std::shared_ptr<const AudioClip>& clip, bool& ready) const {
    ready = true;
    if (auto* pending = dynamic_cast<const PendingClip*>(clip.get())) return pending->Decoded(*hub_, ready);
    return clip;
  }

  std::shared_ptr<BackgroundAudio::Hub> hub_;
  AudioPlayerKind kind_;
  std::unique_ptr<IAudioPlayer> real_;
  std::shared_ptr<const AudioClip> clip_;
  float volume_ = 1;
  bool loop_ = false;
  bool wanted_ = false;   // Play() asked for and not stopped since
  bool started_ = false;  // handed to the device
};

}  // namespace

void BackgroundAudio::Hub::Open() {
  auto opening = std::make_unique<SdlAudio>(assetRoot);
  std::lock_guard lock(mutex);
  audio = std::move(opening);
  opened = true;
}

void BackgroundAudio::Hub::DecodeOne(std::unique_lock<std::mutex>& lock) {
  auto clip = std::move(queue.front());
  queue.pop_front();
  busy = true;
  lock.unlock();
  auto decoded = audio->LoadClip(clip->resourcePath());
  lock.lock();
  busy = false;
  clip->Finish(std::move(decoded));
}

void BackgroundAudio::Hub::Work() {
  Open();
  std::unique_lock lock(mutex);
  while (true) {
    wake.wait(lock, [&] { return stopping || !queue.empty(); });
    if (stopping) return;
    DecodeOne(lock);
  }
}

BackgroundAudio::BackgroundAudio(std::filesystem::path assetRoot) : hub_(std::make_shared<Hub>()) {
  hub_->assetRoot = std::move(assetRoot);
}

BackgroundAudio::~BackgroundAudio() {
  {
    std::lock_guard lock(hub_->mutex);
    hub_->stopping = true;
  }
  hub_->wake.notify_all();
  if (hub_->worker.joinable()) hub_->worker.join();
  for (PendingPlayer* p : hub_->players) p->Detach();
  hub_->closed = true;
  hub_->audio.reset();
  if (hub_->ownsSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::shared_ptr<const AudioClip> BackgroundAudio::LoadClip(const std::string& resourcePath) {
  if (!FindClipFile(hub_->assetRoot, resourcePath)) return nullptr;
  auto clip = std::make_shared<PendingClip>(ClipNameOf(resourcePath), resourcePath);
  if (hub_->closed || hub_->noDevice) return clip;
  {
    std::lock_guard lock(hub_->mutex);
    hub_->queue.push_back(clip);
  }
  hub_->wake.notify_one();
  return clip;
}

std::unique_ptr<IAudioPlayer> BackgroundAudio::CreatePlayer(AudioPlayerKind kind) {
  return std::make_unique<PendingPlayer>(hub_, kind);
}

void BackgroundAudio::Poll() {
  Hub& hub = *hub_;
  if (!hub.started) {
    hub.started = true;
    // The subsystem starts on this thread; only the device's opening and the decoding move.
    if ((SDL_WasInit(SDL_INIT_AUDIO) & SDL_INIT_AUDIO) == 0) {
      if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        spdlog::warn("audio: no audio device ({}); running silent", SDL_GetError());
        hub.noDevice = true;
        std::lock_guard lock(hub.mutex);
        hub.queue.clear();
        return;
      }
      hub.ownsSubsystem = true;
    }
    if (kWorker) hub.worker = std::thread([&hub] { hub.Work(); });
    else hub.Open();
    return;
  }
  if (hub.noDevice) return;
  if (!kWorker) {
    std::unique_lock lock(hub.mutex);
    if (!hub.queue.empty()) hub.DecodeOne(lock);
  }
  if (!hub.attached) {
    SdlAudio* device = hub.device();
    if (!device) return;
    hub.attached = true;
    for (PendingPlayer* p : hub.players) p->Attach(*device);
  }
  for (PendingPlayer* p : hub.players) p->Sync();
}

bool BackgroundAudio::idle() const {
  if (hub_->noDevice) return true;
  std::lock_guard lock(hub_->mutex);
  return hub_->opened && hub_->queue.empty() && !hub_->busy;
}

}  // namespace pelluvia
