/*
 * Stores the sound setting as 0 or 1 and carries it over to the audio manager, at Start and after
 * each toggle.
 */
#include "audio/ConfigManager.h"

#include "audio/AudioManager.h"

namespace pelluvia {
namespace {
const char* NameOf(ConfigManager::TYPE type) {
  switch (type) {
    case ConfigManager::TYPE::SOUND: return "SOUND";
  }
  return "";
}
}  // namespace

void ConfigManager::Start() {
  for (TYPE type : kTypes) OnConfigFlagChange(type);
}

// For SOUND the key is "CONFIG_SAVE_KEYSOUND"; changing either part would orphan the settings
// players have stored.
std::string ConfigManager::GetConfigSaveKey(TYPE type) { return std::string(CONFIG_SAVE_KEY) + NameOf(type); }

bool ConfigManager::GetConfigFlag(TYPE type) { return world().services().prefs->GetInt(GetConfigSaveKey(type), 0) == 1; }

void ConfigManager::ToggleConfigFlag(TYPE type) {
  IPreferences& prefs = *world().services().prefs;
  const std::string key = GetConfigSaveKey(type);
  prefs.SetInt(key, prefs.GetInt(key, 0) == 1 ? 0 : 1);
  prefs.Save();
  // Comes after the write, because OnConfigFlagChange reads the flag back from the store.
  OnConfigFlagChange(type);
}

void ConfigManager::OnConfigFlagChange(TYPE type) {
  if (type != TYPE::SOUND) return;
  AudioManager& audio = AudioManager::Instance(world());
  if (GetConfigFlag(type)) {
    audio.MuteMode = true;
    // MuteMode only blocks new plays, so music already running has to be stopped here.
    audio.StopBgmImmediately();
  } else {
    // Unmuting plays nothing by itself; the music resumes at the next PlayCurrentBgm.
    audio.MuteMode = false;
  }
}

}  // namespace pelluvia
