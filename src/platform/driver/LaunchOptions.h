// What both back ends are told about a launch: where the store lives, the clock, zone, language
// and seed, the scenes to build and where the game's pictures and sounds are.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/SqlitePreferences.h"
#include "platform/System.h"
#include "platform/World.h"
#include "platform/render/FrameRenderer.h"

namespace pelluvia {

struct LaunchOptions {
  std::string dataDir;                 // required: where the preference store lives
  std::shared_ptr<SqlitePreferences> store;  // opened already; null: the back end opens the one in dataDir
  std::optional<int64_t> clockMicros;  // start of the wall clock; default now
  std::string zone;                    // IANA zone; empty: the system's
  SystemLanguage language = SystemLanguage::Japanese;
  uint64_t seed = 1;
  bool dev = false;
  std::FILE* out = nullptr;            // JSON event lines; nullptr keeps them only for an observer
  std::function<void(World&)> registerScenes;
  std::string bootScene;
  std::string assetDir;                // empty: found (see FindAssetRoot)
  std::string houseAdsUrl;             // the ad layer's house-ad list; empty: none (no ads)
  std::string analyticsCollector;      // where page views are posted; empty: nowhere
  std::optional<bool> analyticsOff;    // the player's choice from a flag, stored for later launches
  std::string picturesDir;             // where shared pictures are copied; empty: the back end's choice
  // Drawn over everything in pictures: the screen fader.
  std::vector<FrameRenderer::OverlaySource> overlays;
};

}  // namespace pelluvia
