#include "audio/BgmManager.h"
#include "audio/ConfigManager.h"
#include "scenes/SceneParts.h"

namespace pelluvia {

// Built before the state machine, so the stored mute is applied before the launch music starts.
void BuildAudio(World& world, SceneRefs& /*refs*/) {
  world.CreateObject("BgmManager").AddComponent<BgmManager>(std::vector<std::string>{"bgm_tide", "bgm_drift", "bgm_moon"});
  world.CreateObject("ConfigManager").AddComponent<ConfigManager>();
}

}  // namespace pelluvia
