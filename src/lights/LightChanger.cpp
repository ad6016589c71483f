/*
 * Keeps the chosen light mode in the preferences and activates the matching object in
 * lightObjectList. The stored number can be out of range, so display and stepping use
 * CurrentMode(), which falls back to 0, while GetLightType() returns it raw. Objects and label are
 * both redrawn from the store, so a new mode must be saved before either is updated.
 */
#include "lights/LightChanger.h"

#include "services/GoogleAnalytics.h"

namespace pelluvia {

int LightChanger::GetLightType() { return world().services().prefs->GetInt(LIGHT_TYPE_SAVE_KEY, 0); }

void LightChanger::SetLightType(int lightType) {
  IPreferences& prefs = *world().services().prefs;
  prefs.SetInt(LIGHT_TYPE_SAVE_KEY, lightType);
  prefs.Save();
}

int LightChanger::CurrentMode() const {
  const int stored = world().services().prefs->GetInt(LIGHT_TYPE_SAVE_KEY, 0);
  return stored >= 0 && stored < static_cast<int>(lightObjectList.size()) ? stored : 0;
}

std::string LightChanger::ModeLabel() const {
  const int mode = CurrentMode();
  // The last mode reads "OFF" and the others count from 1: four objects give 1, 2, 3, OFF.
  return mode + 1 == static_cast<int>(lightObjectList.size()) ? "OFF" : std::to_string(mode + 1);
}

void LightChanger::Start() {
  UpdateCurrentLightObject();
  UpdateLightButtonText();
}

void LightChanger::progressLightType() {
  if (lightObjectList.empty()) return;
  // Stepping starts from the mode shown, so a stored 9 among four modes counts as 0 and leads to
  // 1; after mode 3 comes 0.
  int next = CurrentMode() + 1;
  if (next >= static_cast<int>(lightObjectList.size())) next = 0;
  SetLightType(next);
  UpdateCurrentLightObject();
  UpdateLightButtonText();
  // Sent after the save, so the label names the new mode.
  GoogleAnalytics::Send(world(), "/Button/light/" + ModeLabel());
}

void LightChanger::UpdateCurrentLightObject() {
  if (lightObjectList.empty()) return;
  const int stored = GetLightType();
  // A list shortened by an update, or a hand-edited store: the first mode is shown, and the
  // stored value stays until the player steps.
  if (CurrentMode() != stored) Log::Error("light mode {} is not among the {} modes; showing the first", stored,
                                          lightObjectList.size());
  for (GameObject* o : lightObjectList)
    if (o) o->SetActive(false);
  // A null entry for the current mode leaves every light off.
  if (GameObject* shown = lightObjectList[static_cast<size_t>(CurrentMode())]) shown->SetActive(true);
}

void LightChanger::UpdateLightButtonText() {
  if (!lightButtonText || lightObjectList.empty()) return;
  ISystem* system = world().services().system;
  // Without a system service the label is Japanese.
  const bool ja = !system || system->language() == SystemLanguage::Japanese;
  lightButtonText->Set((ja ? "ライト:" : "Light:") + ModeLabel());
}

}  // namespace pelluvia
