// The one receiver of the main scene's on-screen buttons: records each press as a page view and
// carries out its action while the game is idle; opens and closes the menu panel.
#pragma once
#include <string>
#include <vector>

#include "platform/Engine.h"

namespace pelluvia {

class AppManager;
class AlphaTween;
class Player;

class ButtonManager : public Component {
 public:
  GameObject* menuPanel = nullptr;
  std::vector<AlphaTween*> menuPanelUTList;  // at least one; the first one's duration times the close
  Text* bgmConfigButtonText = nullptr;
  Text* soundConfigButtonText = nullptr;
  Template nameInputPanelPrefab;
  GameObject* quitButton = nullptr;
  Template adLoadCanvasPrefab;
  GameObject* testSuiteButton = nullptr;
  Player* player = nullptr;
  AppManager* appManager = nullptr;
  bool isLangJa = true;

  void Start() override;
  void OnButtonInput(const std::string& buttonName);

 private:
  void CloseMenuPanel();
  void UpdateBgmConfigButtonText();
  void UpdateSoundConfigButtonText();
  void OpenMenuPanel();
  void ConfirmReset();
  void ConfirmQuit();
  void ShowInterstitialSoon();
  long long menuOpenings_ = 0;
};

}  // namespace pelluvia
