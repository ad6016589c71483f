/*
 * Keeps the chosen track as an index in the preferences and hands the matching name to the audio
 * manager. ProgressCurrentBgmIndex only moves the stored choice; PlayCurrentBgm must follow for it
 * to be heard.
 */
#include "audio/BgmManager.h"

#include "audio/AudioManager.h"

namespace pelluvia {

int BgmManager::GetCurrentBgmIndex() { return world().services().prefs->GetInt(CURRENT_BGM_INDEX_SAVE_KEY, 0); }

void BgmManager::PlayCurrentBgm() {
  const int i = GetCurrentBgmIndex();
  AudioManager& audio = AudioManager::Instance(world());
  if (i >= 0 && i < static_cast<int>(bgmNameList.size()))
    audio.PlayBgm(bgmNameList[static_cast<size_t>(i)]);
  else
    audio.StopBgmImmediately();
}

std::string BgmManager::GetCurrentBgmNoText() {
  const int i = GetCurrentBgmIndex();
  if (i >= static_cast<int>(bgmNameList.size())) return "OFF";
  return std::to_string(i + 1);
}

void BgmManager::ProgressCurrentBgmIndex() {
  const int next = GetCurrentBgmIndex() + 1;
  // With three tracks, 2 goes to 3 (off) and 3 goes to 0.
  world().services().prefs->SetInt(CURRENT_BGM_INDEX_SAVE_KEY, next > static_cast<int>(bgmNameList.size()) ? 0 : next);
  world().services().prefs->Save();  // as the other settings: kept even if the game is killed
}

}  // namespace pelluvia
