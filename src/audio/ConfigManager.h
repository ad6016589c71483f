// The on/off settings (only the sound setting), kept in the preference store and applied to the
// audio manager.
#pragma once
#include <string>

#include "platform/Engine.h"

namespace pelluvia {

class ConfigManager : public Component {
 public:
  enum class TYPE { SOUND = 0 };
  static constexpr TYPE kTypes[] = {TYPE::SOUND};
  static constexpr const char* CONFIG_SAVE_KEY = "CONFIG_SAVE_KEY";

  void Start() override;

  // True when the setting is stored as 1 (for SOUND: muted).
  bool GetConfigFlag(TYPE type);
  // Flips the setting, saves the store and applies it.
  void ToggleConfigFlag(TYPE type);
  // The setting's preference key, "CONFIG_SAVE_KEY" followed by the member's name; the menu
  // reads it for its label.
  std::string GetConfigSaveKey(TYPE type);

 private:
  void OnConfigFlagChange(TYPE type);
};

}  // namespace pelluvia
