// The music choice: a position in the scene's track list, or one past it for music off, kept in
// the preference store.
#pragma once
#include <string>
#include <vector>

#include "platform/Engine.h"

namespace pelluvia {

class BgmManager : public Component {
 public:
  explicit BgmManager(std::vector<std::string> names = {}) : bgmNameList(std::move(names)) {}

  std::vector<std::string> bgmNameList;  // clip names in play order
  static constexpr const char* CURRENT_BGM_INDEX_SAVE_KEY = "CURRENT_BGM_INDEX_SAVE_KEY";

  // Plays the chosen track, or stops the music at the off position.
  void PlayCurrentBgm();
  // "OFF" at the off position, otherwise the track's number counted from 1.
  std::string GetCurrentBgmNoText();
  // 0, 1, ... N - 1, N (off), 0, ...; the store is saved by whoever saves next.
  void ProgressCurrentBgmIndex();

 private:
  int GetCurrentBgmIndex();
};

}  // namespace pelluvia
