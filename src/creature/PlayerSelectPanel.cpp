/*
 * Asks the player to confirm a species; a yes stores it, refreshes the graphic, opens the new
 * dialog and removes the panel, while a no changes nothing.
 */
#include "creature/PlayerSelectPanel.h"

#include "app/AppManager.h"
#include "app/Define.h"
#include "app/Dialog.h"
#include "creature/Player.h"

namespace pelluvia {

void PlayerSelectPanel::Awake() {
  ISystem* system = world().services().system;
  isLangJa = !system || system->language() == SystemLanguage::Japanese;
}

void PlayerSelectPanel::OnButtonClick(int typeId) {
  // Type 0 stands for no creature, so it must not be stored as a choice.
  if (typeId < 1) return;
  const std::string& creature = Define::Instance().DEFAULA_PLAYE_NAME;
  std::string text = isLangJa ? "その" + creature + "でよろしいですか？"
                              : "Are you sure you want to keep this " + creature + "?";
  // The answer may come frames later, after the panel went with an earlier accepted answer.
  ComponentRef<PlayerSelectPanel> self(this);
  // The callback takes the world by pointer so that it need not go through the panel, which may be
  // gone by then.
  World* w = &world();
  Dialog::ShowSelectDialog(*w, text, [self, w, typeId](bool yes) {
    if (!yes) return;
    Player* player = w->FindObjectOfType<Player>();
    player->SetPlayerType(typeId);
    player->SetPlayerGraphic();
    w->FindObjectOfType<AppManager>()->ShowNewDialog();
    if (PlayerSelectPanel* panel = self.Get()) w->Destroy(&panel->gameObject());
  });
}

}  // namespace pelluvia
