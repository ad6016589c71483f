/*
 * Plays looping music on one of two players and one-shot effects on a third, loading clips by name
 * into one dictionary when first asked for. A music request passes _canStart, then either stops
 * everything and starts at TargetVolume, or fades the current player out while the other fades in.
 * Fades are routines that compare their own id with fadeOutCoroutine or fadeInCoroutine at each
 * step, so changing that field cancels them. Awake must run before any play call, because it
 * creates the players.
 */
#include "audio/AudioManager.h"

#include <spdlog/fmt/fmt.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/headless/RecordingAudio.h"

namespace pelluvia {

AudioManager& AudioManager::Instance(World& world) {
  if (auto* m = world.FindObjectOfType<AudioManager>(true)) return *m;
  GameObject& o = world.CreateObject("AudioManager");
  auto& manager = o.AddComponent<AudioManager>();
  world.DontDestroyOnLoad(o);
  return manager;
}

void AudioManager::Awake() {
  service_ = world().services().audio;
  if (!service_) {
    // A world built without audio still gets a manager that answers, silently.
    silent_ = std::make_unique<RecordingAudio>(nullptr, std::filesystem::path());
    service_ = silent_.get();
  }
  AudioSources.clear();
  for (int i = 0; i < 2; ++i) {
    auto player = service_->CreatePlayer(AudioPlayerKind::Music);
    // _fadeIn starts from the player's own volume, so a first cross-fade needs silence here.
    player->SetVolume(0);
    player->SetLoop(true);
    AudioSources.push_back(std::move(player));
  }
  SeAudioSource = service_->CreatePlayer(AudioPlayerKind::Effect);
  SeAudioSource->SetVolume(1);
  SeAudioSource->SetLoop(false);
  AudioClipDict.clear();
  const auto listeners = world().FindObjectsOfType<AudioListener>();
  if (std::none_of(listeners.begin(), listeners.end(), [](AudioListener* l) { return l->enabled; }))
    gameObject().AddComponent<AudioListener>();
}

bool AudioManager::_isExist(const std::string& prefix, const std::string& name) {
  // Both folders share the dictionary and a hit returns before the prefix is used, so a track and
  // an effect need different names.
  if (AudioClipDict.count(name)) return true;
  auto clip = service_->LoadClip(prefix + name);
  // A failed load is not remembered; the next request for the name tries again.
  if (!clip) return false;
  AudioClipDict[clip->name()] = clip;
  return true;
}

// With no current player this gives the first one, which is what PlayBgm gets after
// StopBgmImmediately.
IAudioPlayer* AudioManager::SubAudioSource() const {
  for (auto& p : AudioSources)
    if (p.get() != CurrentAudioSource) return p.get();
  return nullptr;
}

bool AudioManager::_canStart(const std::string& bgmName) {
  if (MuteMode) return false;
  if (!isExistBgm(bgmName)) {
    Log::Error("BGM名[{}]が見つかりません。", bgmName);
    return false;
  }
  // The track already playing goes on from where it is.
  return !(CurrentAudioSource && CurrentAudioSource->clip() && CurrentAudioSource->clip()->name() == bgmName);
}

void AudioManager::_stopFades() {
  // A fade routine ends at its next step once it is no longer the current one.
  fadeOutCoroutine = 0;
  fadeInCoroutine = 0;
}

void AudioManager::PlayBgm(const std::string& bgmName) {
  if (!_canStart(bgmName)) return;
  _stopFades();
  StopBgmImmediately();
  CurrentAudioSource = SubAudioSource();
  CurrentAudioSource->SetClip(AudioClipDict[bgmName]);
  CurrentAudioSource->SetVolume(TargetVolume);
  CurrentAudioSource->Play();
}

void AudioManager::StopBgmImmediately() {
  // Forgetting the fades also ends them, so a pending fade-in cannot bring the music back.
  _stopFades();
  for (auto& p : AudioSources) p->Stop();
  CurrentAudioSource = nullptr;
}

void AudioManager::StopBgm() {
  if (!CurrentAudioSource) return;
  // Ids count up from 1, so 0 matches no routine. A second StopBgm replaces the id, which ends the
  // earlier fade, and goes on from the volume reached.
  fadeOutCoroutine = ++nextFade_;
  StartCoroutine(_fadeOut(CurrentAudioSource, TimeToFade, CurrentAudioSource->volume(), 0, fadeOutCoroutine));
}

void AudioManager::PlayBgmCrossFade(const std::string& bgmName) {
  if (!_canStart(bgmName)) return;
  _stopFades();
  // Must come before CurrentAudioSource moves on, because StopBgm fades whichever player is
  // current. With none current it does nothing and only the fade-in runs.
  StopBgm();
  CurrentAudioSource = SubAudioSource();
  CurrentAudioSource->SetClip(AudioClipDict[bgmName]);
  fadeInCoroutine = ++nextFade_;
  // The delay follows the ratio: with TimeToFade 3, ratio 1 waits 0 s, 0.5 waits 1.5 s and 0 waits
  // 3 s.
  StartCoroutine(_fadeIn(CurrentAudioSource, TimeToFade, CurrentAudioSource->volume(), TargetVolume,
                         TimeToFade * (1 - CrossFadeRatio), fadeInCoroutine));
}

void AudioManager::PlaySe(const std::string& seName, float volume) {
  if (MuteMode) return;
  if (!isExistSe(seName)) {
    Log::Error("SE名[{}]が見つかりません。", seName);
    return;
  }
  SeAudioSource->PlayOneShot(AudioClipDict[seName], volume);
}

Routine AudioManager::_fadeOut(IAudioPlayer* player, float duration, float from, float to, long id) {
  const double start = world().time().time;
  while (fadeOutCoroutine == id) {
    const double e = world().time().time - start;
    if (e > duration) {
      player->SetVolume(to);
      player->Stop();
      // After StopBgm this player is still CurrentAudioSource; without a clip on it, _canStart
      // accepts the same track again.
      player->SetClip(nullptr);
      fadeOutCoroutine = 0;
      co_return;
    }
    // Linear in elapsed time: from 1 to 0 over 3 s, the volume 1.5 s in is 0.5.
    player->SetVolume(from + static_cast<float>(std::clamp(e / duration, 0.0, 1.0)) * (to - from));
    co_await NextFrame{};
  }
}

Routine AudioManager::_fadeIn(IAudioPlayer* player, float duration, float from, float to, float delay, long id) {
  if (delay > 0) co_await WaitSeconds{delay};
  // The fade may have been cancelled during the delay; going on would start a track that was
  // already stopped or replaced.
  if (fadeInCoroutine != id) co_return;
  const double start = world().time().time;
  player->Play();
  while (fadeInCoroutine == id) {
    const double e = world().time().time - start;
    if (e > duration) {
      player->SetVolume(to);
      fadeInCoroutine = 0;
      co_return;
    }
    player->SetVolume(from + static_cast<float>(std::clamp(e / duration, 0.0, 1.0)) * (to - from));
    co_await NextFrame{};
  }
}

void AudioManager::OnGUI() {
  if (DebugMode)
    overlay_ = _buildOverlay();
  else
    overlay_.clear();
}

Overlay AudioManager::_buildOverlay() {
  using K = OverlayItem::Kind;
  constexpr float kX = 10, kY = 10, kWidth = 300, kRow = 25;
  Overlay items;
  float y = kY + kRow;
  auto label = [&](std::string text) {
    items.push_back({K::Label, kX + 10, y, kWidth - 20, 20, std::move(text), {}});
    y += kRow;
  };
  // Leaves y alone, so a label can share the button's row; the caller steps down afterwards.
  auto button = [&](std::string text, float x, float width, std::function<void()> onClick) {
    items.push_back({K::Button, x, y, width, 20, std::move(text), std::move(onClick)});
  };
  items.push_back({K::Box, kX, kY, kWidth, 0, "BGM Manager(Debug Mode)", {}});
  if (AudioClipDict.empty()) {
    label("Audio clips not found.");
  } else {
    label(fmt::format("Target Volume : {:.2f}", TargetVolume));
    label(fmt::format("Time to Fade : {:.2f}", TimeToFade));
    label(fmt::format("Crossfade Ratio : {:.2f}", CrossFadeRatio));
    for (auto& [name, clip] : AudioClipDict) {
      const bool current = CurrentAudioSource && CurrentAudioSource->clip() == clip;
      button("Play", kX + 10, 60, [this, n = name] { PlayBgm(n); });
      items.push_back({K::Label, kX + 80, y, kWidth - 90, 20, fmt::format("[{}] {}", current ? "X" : "_", name), {}});
      y += kRow;
    }
    button("Stop", kX + 10, kWidth - 20, [this] { StopBgm(); });
    y += kRow;
    button("Stop Immediately", kX + 10, kWidth - 20, [this] { StopBgmImmediately(); });
    y += kRow;
  }
  // The box goes in first with height 0 and gets its real height once the rows are known: two
  // clips make seven rows, y ends at 210 and the height is 200.
  items.front().height = y - kY;
  return items;
}

void AudioManager::Inspect(nlohmann::json& snapshot) const {
  nlohmann::json players = nlohmann::json::array();
  for (auto& p : AudioSources)
    players.push_back({{"clip", p->clip() ? p->clip()->name() : ""},
                       {"volume", p->volume()},
                       {"playing", p->isPlaying()},
                       {"current", p.get() == CurrentAudioSource}});
  snapshot["audio"] = {{"muteMode", MuteMode}, {"music", players}, {"clips", AudioClipDict.size()}};
}

}  // namespace pelluvia
