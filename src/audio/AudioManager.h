// The one audio player of the game: music on two players that can fade and cross-fade, effects on
// a third; clips are loaded by name on first use and kept. It outlives scene loads.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioDebugOverlay.h"
#include "platform/Audio.h"
#include "platform/Engine.h"

namespace pelluvia {

class AudioManager : public Component {
 public:
  // The single manager of the world, created on first use and kept across scene loads.
  static AudioManager& Instance(World& world);

  bool DebugMode = false;
  bool MuteMode = false;  // when set, nothing new is played
  float TargetVolume = 1.0f;
  float TimeToFade = 3.0f;
  float CrossFadeRatio = 1.0f;  // 1: the new track fades in while the old fades out; 0: after it
  IAudioPlayer* CurrentAudioSource = nullptr;
  std::unique_ptr<IAudioPlayer> SeAudioSource;
  std::vector<std::unique_ptr<IAudioPlayer>> AudioSources;
  std::map<std::string, std::shared_ptr<const AudioClip>> AudioClipDict;  // music and effects alike
  long fadeOutCoroutine = 0;  // the running fade's id; 0: none
  long fadeInCoroutine = 0;

  void Awake() override;
  void OnGUI() override;
  void Inspect(nlohmann::json& snapshot) const override;

  void PlayBgm(const std::string& bgmName);
  void PlayBgmCrossFade(const std::string& bgmName);
  void StopBgm();
  void StopBgmImmediately();
  void PlaySe(const std::string& seName, float volume);
  void LoadBgm(const std::string& fileName) { isExistBgm(fileName); }
  void LoadSe(const std::string& fileName) { isExistSe(fileName); }
  bool isExistBgm(const std::string& fileName) { return _isExist("Audio/BGM/", fileName); }
  bool isExistSe(const std::string& fileName) { return _isExist("Audio/SE/", fileName); }
  IAudioPlayer* SubAudioSource() const;

  // The developer overlay of the last overlay pass; empty unless DebugMode is set.
  const Overlay& overlay() const { return overlay_; }

 private:
  bool _isExist(const std::string& prefix, const std::string& name);
  // Steps 1 to 3 shared by both plays: false when the play should not go on.
  bool _canStart(const std::string& bgmName);
  void _stopFades();
  Routine _fadeOut(IAudioPlayer* player, float duration, float from, float to, long id);
  Routine _fadeIn(IAudioPlayer* player, float duration, float from, float to, float delay, long id);
  Overlay _buildOverlay();

  IAudioService* service_ = nullptr;
  std::unique_ptr<IAudioService> silent_;  // stands in when the world has no audio service
  long nextFade_ = 0;
  Overlay overlay_;
};

}  // namespace pelluvia
