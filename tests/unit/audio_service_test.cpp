// The audio back ends over the committed clips: the headless recorder and SDL_mixer on the dummy
// driver (set by CTest), so a broken or missing asset fails here.
#include <gtest/gtest.h>

#include <SDL.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include <vector>

#include "audio/AudioManager.h"
#include "platform/World.h"
#include "platform/headless/RecordingAudio.h"
#include "platform/sdl/BackgroundAudio.h"
#include "platform/sdl/SdlAudio.h"

namespace pelluvia {
namespace {

// Checks three audio back ends through the same clip and player interface, using the committed
// clips. SdlAudio is ready as soon as it is constructed, RecordingAudio turns calls into events
// and follows a Time it is given, and BackgroundAudio opens its device and decodes on a worker, so
// its tests poll until it is idle. The SDL driver hint has to be set before a service is
// constructed, because SDL reads it when audio starts. Hints are shared by the whole process, so a
// test that forces a bad driver puts the dummy one back.
const char* const kClips[] = {"Audio/BGM/bgm_tide", "Audio/BGM/bgm_drift", "Audio/BGM/bgm_moon",
                              "Audio/SE/shine3", "Audio/SE/food_drop"};

// Keeps each event as one flat object, with the event name stored beside its fields under "event",
// so that tests can compare name and values together.
struct Collect : IEventSink {
  void Emit(const std::string& event, nlohmann::json fields) override {
    fields["event"] = event;
    lines.push_back(std::move(fields));
  }
  std::vector<nlohmann::json> lines;
};

TEST(SdlAudio, DummyDriverLoadsAndPlaysEveryCommittedClip) {
  SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  SdlAudio audio(PELLUVIA_SOURCE_ASSET_DIR);
  ASSERT_FALSE(audio.silent()) << "the dummy audio driver should open";
  auto music = audio.CreatePlayer(AudioPlayerKind::Music);
  auto effects = audio.CreatePlayer(AudioPlayerKind::Effect);
  for (const char* path : kClips) {
    SCOPED_TRACE(path);
    auto clip = audio.LoadClip(path);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name(), ClipNameOf(path));
    // Opening the file is not enough: a clip that decoded to almost nothing fails here.
    EXPECT_GT(clip->length(), 0.3);
    music->SetClip(clip);
    music->SetLoop(true);
    music->SetVolume(0.5f);
    music->Play();
    EXPECT_TRUE(music->isPlaying());
    // One-shots go out beside the player's own clip, so only Play affects isPlaying.
    effects->PlayOneShot(clip, 1.0f);
    EXPECT_FALSE(effects->isPlaying()) << "one-shots do not make the player itself busy";
    music->Stop();
    EXPECT_FALSE(music->isPlaying());
  }
  EXPECT_EQ(audio.LoadClip("Audio/BGM/no_such_track"), nullptr);
}

// Cross-fades need two tracks at once, so each music player must have an output of its own: taking
// the clip from one must leave the other sounding.
TEST(SdlAudio, TwoMusicPlayersSoundTogether) {
  SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  SdlAudio audio(PELLUVIA_SOURCE_ASSET_DIR);
  auto a = audio.CreatePlayer(AudioPlayerKind::Music), b = audio.CreatePlayer(AudioPlayerKind::Music);
  for (auto* p : {a.get(), b.get()}) p->SetLoop(true);
  a->SetClip(audio.LoadClip("Audio/BGM/bgm_tide"));
  b->SetClip(audio.LoadClip("Audio/BGM/bgm_moon"));
  a->Play();
  b->Play();
  EXPECT_TRUE(a->isPlaying());
  EXPECT_TRUE(b->isPlaying());
  a->SetClip(nullptr);
  EXPECT_FALSE(a->isPlaying()) << "removing the clip stops the player";
  EXPECT_TRUE(b->isPlaying());
}

TEST(RecordingAudio, FindsClipsAndRecordsPlaysStopsAndVolumes) {
  Collect sink;
  Time time;
  RecordingAudio audio(&sink, PELLUVIA_SOURCE_ASSET_DIR);
  audio.SetTime(&time);
  EXPECT_EQ(audio.LoadClip("Audio/SE/missing"), nullptr);
  auto tide = audio.LoadClip("Audio/BGM/bgm_tide");
  ASSERT_NE(tide, nullptr);
  EXPECT_NEAR(tide->length(), 80.0, 1e-6);
  auto shine = audio.LoadClip("Audio/SE/shine3");
  ASSERT_NE(shine, nullptr);

  auto music = audio.CreatePlayer(AudioPlayerKind::Music);
  auto se = audio.CreatePlayer(AudioPlayerKind::Effect);
  music->SetLoop(true);
  // Set before anything plays, so it makes no event of its own and appears only as the 0.0 of the
  // play event. The later change to 0.25 happens during play and is recorded, and the stop event
  // carries that volume.
  music->SetVolume(0);
  music->SetClip(tide);
  music->Play();
  music->SetVolume(0.25f);
  music->Stop();
  music->Stop();  // already stopped: nothing more to record
  se->PlayOneShot(shine, 0.5f);

  const std::vector<std::string> want = {"bgm play bgm_tide 0.0", "bgm volume bgm_tide 0.25",
                                         "bgm stop bgm_tide 0.25", "se play_once shine3 0.5"};
  std::vector<std::string> got;
  // Each event becomes "event action name volume". dump() writes a floating-point zero as 0.0,
  // which is why the expected play line ends that way.
  for (auto& l : sink.lines)
    got.push_back(l["event"].get<std::string>() + " " + l["action"].get<std::string>() + " " +
                  l["name"].get<std::string>() + " " + nlohmann::json(l["volume"]).dump());
  EXPECT_EQ(got, want);
}

TEST(RecordingAudio, ClipPlayedOnceEndsAtItsLength) {
  Time time;
  RecordingAudio audio(nullptr, PELLUVIA_SOURCE_ASSET_DIR);
  // The back end holds a pointer to this Time, so the test moves the clock by writing time.time.
  // No sink is given, since only the playing state is of interest.
  audio.SetTime(&time);
  auto player = audio.CreatePlayer(AudioPlayerKind::Effect);
  player->SetClip(audio.LoadClip("Audio/SE/food_drop"));
  player->Play();
  EXPECT_TRUE(player->isPlaying());
  // The player does not loop and started at time 0, so it plays until the clock passes the clip's
  // length. The two readings pin that length between 0.59 s and 0.61 s with no frame stepped in
  // between.
  time.time = 0.59;
  EXPECT_TRUE(player->isPlaying());
  time.time = 0.61;
  EXPECT_FALSE(player->isPlaying());
}

TEST(SdlAudio, AudioManagerPlaysTheTracksAndEffectsOnTheDummyDevice) {
  SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  SdlAudio audio(PELLUVIA_SOURCE_ASSET_DIR);
  Services services;
  services.audio = &audio;
  World world(services);
  AudioManager& m = AudioManager::Instance(world);
  for (const char* track : {"bgm_tide", "bgm_drift", "bgm_moon"}) {
    SCOPED_TRACE(track);
    m.PlayBgm(track);
    ASSERT_NE(m.CurrentAudioSource, nullptr);
    EXPECT_TRUE(m.CurrentAudioSource->isPlaying());
  }
  m.PlayBgmCrossFade("bgm_tide");
  // Half a second is well inside the 3 s fade, and at the default ratio of 1 both tracks run from
  // the start.
  world.Step(0.5);
  int playing = 0;
  for (auto& p : m.AudioSources) playing += p->isPlaying();
  EXPECT_EQ(playing, 2) << "both music players sound during a cross-fade";
  m.PlaySe("shine3", 1);
  m.PlaySe("food_drop", 1);
  // Three tracks and two effects; the second request for bgm_tide reuses its entry.
  EXPECT_EQ(m.AudioClipDict.size(), 5u);
}

TEST(SdlAudio, NoDeviceRunsSilentWithOneWarning) {
  // Override priority is needed because SDL lets an environment variable win over a hint of normal
  // priority.
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "no_such_driver", SDL_HINT_OVERRIDE);
  auto warnings = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(8);
  warnings->set_level(spdlog::level::warn);
  // The extra sink takes only warnings and above from the default logger. It is attached before
  // the service is built, since opening the device is what should warn.
  spdlog::default_logger()->sinks().push_back(warnings);
  {
    // The scope ends the service before the sink is removed, so a warning given during shutdown
    // would be counted too.
    SdlAudio audio(PELLUVIA_SOURCE_ASSET_DIR);
    EXPECT_TRUE(audio.silent());
    auto clip = audio.LoadClip("Audio/BGM/bgm_tide");
    ASSERT_NE(clip, nullptr) << "clips are still found, so the game's answers do not change";
    EXPECT_EQ(audio.LoadClip("Audio/BGM/no_such_track"), nullptr);
    auto player = audio.CreatePlayer(AudioPlayerKind::Music);
    player->SetClip(clip);
    player->SetLoop(true);
    player->Play();
    EXPECT_TRUE(player->isPlaying());
    player->PlayOneShot(clip, 1);
    player->Stop();
    EXPECT_FALSE(player->isPlaying());
  }
  auto& sinks = spdlog::default_logger()->sinks();
  sinks.erase(std::remove(sinks.begin(), sinks.end(), warnings), sinks.end());
  // Exactly one: neither the missing track nor playing on a silent service may add another
  // warning.
  EXPECT_EQ(warnings->last_formatted().size(), 1u);
  // A plain SDL_SetHint cannot replace a hint set with override priority, so the dummy driver is
  // restored at that same priority. Otherwise later tests in this process would still ask for the
  // missing driver.
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
}

TEST(SdlAudio, PlayersAndClipsThatOutliveTheServiceGoQuiet) {
  SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  std::shared_ptr<const AudioClip> clip;
  std::unique_ptr<IAudioPlayer> player;
  {
    SdlAudio audio(PELLUVIA_SOURCE_ASSET_DIR);
    clip = audio.LoadClip("Audio/SE/shine3");
    player = audio.CreatePlayer(AudioPlayerKind::Effect);
    player->SetClip(clip);
    player->Play();
  }
  // The mixer behind this player is gone. From here on each call must do nothing, and a clip that
  // was playing when the service ended must read as stopped.
  player->SetVolume(0.5f);
  player->PlayOneShot(clip, 1);
  player->Stop();
  EXPECT_FALSE(player->isPlaying());
  // Destruction is part of the check: the player and then the clip are released after the service
  // that made them.
  player.reset();
  clip.reset();
}

// Polls as the window does once a frame until the worker has opened the device and decoded what
// was asked (a bound, not a speed check).
void PollUntilIdle(BackgroundAudio& audio) {
  // The steady clock is not moved by changes to the system time, so the limit stays 30 s of real
  // waiting.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  audio.Poll();
  while (!audio.idle() && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    audio.Poll();
  }
  audio.Poll();
  // ASSERT leaves only this helper, which must therefore return void; the calling test is marked
  // as failed but goes on.
  ASSERT_TRUE(audio.idle());
}

TEST(BackgroundAudio, WhatIsPlayedBeforeTheDeviceOpensStartsOnceItHasAndItsClipIsDecoded) {
  SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  BackgroundAudio audio(PELLUVIA_SOURCE_ASSET_DIR);
  // Whether a clip exists is answered at once, without waiting for the device or the decoder.
  EXPECT_EQ(audio.LoadClip("Audio/BGM/no_such_track"), nullptr);
  auto music = audio.CreatePlayer(AudioPlayerKind::Music);
  auto stopped = audio.CreatePlayer(AudioPlayerKind::Music);
  auto effects = audio.CreatePlayer(AudioPlayerKind::Effect);
  auto tide = audio.LoadClip("Audio/BGM/bgm_tide");
  auto shine = audio.LoadClip("Audio/SE/shine3");
  ASSERT_TRUE(tide && shine);
  EXPECT_EQ(tide->name(), "bgm_tide");
  music->SetClip(tide);
  music->SetLoop(true);
  music->SetVolume(0.3f);
  music->Play();
  EXPECT_TRUE(music->isPlaying()) << "asked for, so it counts as playing while it waits";
  stopped->SetClip(shine);
  stopped->Play();
  // Stop has to cancel the waiting start; otherwise this player would begin to sound once its clip
  // is decoded.
  stopped->Stop();
  effects->PlayOneShot(shine, 1);  // not decoded yet: skipped, not queued
  PollUntilIdle(audio);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_FLOAT_EQ(music->volume(), 0.3f);
  EXPECT_FALSE(stopped->isPlaying()) << "stopped before it could start";
  EXPECT_FALSE(effects->isPlaying());

  // Once open, a new player and a decoded clip start at once.
  auto later = audio.CreatePlayer(AudioPlayerKind::Effect);
  later->SetClip(shine);
  later->Play();
  EXPECT_TRUE(later->isPlaying());
  music->Stop();
  EXPECT_FALSE(music->isPlaying());
}

TEST(BackgroundAudio, NoDeviceRunsSilentAndPlayersOutlivingTheServiceGoQuiet) {
  std::unique_ptr<IAudioPlayer> player;
  std::shared_ptr<const AudioClip> clip;
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "no_such_driver", SDL_HINT_OVERRIDE);
  {
    BackgroundAudio audio(PELLUVIA_SOURCE_ASSET_DIR);
    clip = audio.LoadClip("Audio/BGM/bgm_moon");
    ASSERT_NE(clip, nullptr) << "clips are still found, so the game's answers do not change";
    player = audio.CreatePlayer(AudioPlayerKind::Music);
    player->SetClip(clip);
    player->SetLoop(true);
    // Asked for before the worker has found out that there is no device, so the request has to
    // survive the change to silent running.
    player->Play();
    PollUntilIdle(audio);
    EXPECT_TRUE(player->isPlaying()) << "music goes on silently, as on a mute device";
  }
  // Restored between the two scopes, because the second service needs a device that opens.
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  {
    BackgroundAudio audio(PELLUVIA_SOURCE_ASSET_DIR);
    clip = audio.LoadClip("Audio/SE/food_drop");
    // This assignment destroys the first player, whose own service has already ended, while a new
    // service is running.
    player = audio.CreatePlayer(AudioPlayerKind::Effect);
    player->SetClip(clip);
    // Looping keeps the short effect from ending by itself, so the stopped state after the scope
    // can come only from the end of the service.
    player->SetLoop(true);
    player->Play();
    PollUntilIdle(audio);
    EXPECT_TRUE(player->isPlaying());
  }
  EXPECT_FALSE(player->isPlaying());
  player->SetVolume(0.5f);
  player->PlayOneShot(clip, 1);
  // Play on a player whose service has gone must not make it count as playing again.
  player->Play();
  EXPECT_FALSE(player->isPlaying());
  player.reset();
  clip.reset();
}

}  // namespace
}  // namespace pelluvia
