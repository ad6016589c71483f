// The tank's light modes: shows one group of lights of the list (the last is the off mode),
// steps to the next on the light button, keeps the choice in the store and labels the button.
#pragma once
#include <string>
#include <vector>

#include "platform/Engine.h"

namespace pelluvia {

class LightChanger : public Component {
 public:
  std::vector<GameObject*> lightObjectList;  // one per mode, in cycling order; the last is off
  Text* lightButtonText = nullptr;
  std::string LIGHT_TYPE_SAVE_KEY = "LIGHT_TYPE";

  void Start() override;
  void progressLightType();
  void UpdateCurrentLightObject();
  void UpdateLightButtonText();
  int GetLightType();
  void SetLightType(int lightType);

  // "OFF" for the last mode, else the mode's number from 1.
  std::string ModeLabel() const;
  // The mode shown: the stored one, or the first when the stored one is not in the list.
  int CurrentMode() const;
};

}  // namespace pelluvia
