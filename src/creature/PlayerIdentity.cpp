// The creature's identity: whether one exists (its species), its name and the label showing it,
// and how a creature comes into being when the main scene starts.
#include "app/AppManager.h"
#include "app/Define.h"
#include "creature/Player.h"

namespace pelluvia {

IPreferences& Player::prefs() const { return *world().services().prefs; }

void Player::IdentityStart() {
  if (GetPlayerType() != 0) {
    SetPlayerGraphic();
    UpdatePlayerNameText();
    transform().SetRotation(transform().rotation() + world().random().Range(-90.0f, 90.0f));
    GoFoward();
    return;
  }
  bornThisScene_ = true;
  prefs().SetInt(playerTypeSaveKey, 1);
  prefs().Save();
  SetPlayerName(Define::Instance().DEFAULA_PLAYE_NAME);
  SetPlayerGraphic();
  GoFoward();
  world().FindObjectOfType<AppManager>()->ShowNewDialog();
}

int Player::GetPlayerType() const { return prefs().GetInt(playerTypeSaveKey, 0); }

void Player::SetPlayerType(int typeIndex) {
  prefs().SetInt(playerTypeSaveKey, typeIndex);
  prefs().Save();
}

void Player::ResetPlayerType() { SetPlayerType(0); }

void Player::SetPlayerGraphic() { mousePosObj = world().Find("mouse_pos"); }

std::string Player::GetPlayerName() const { return prefs().GetString(playerNameSaveKey, ""); }

void Player::SetPlayerName(const std::string& name) {
  prefs().SetString(playerNameSaveKey, name);
  prefs().Save();
  UpdatePlayerNameText();
}

void Player::UpdatePlayerNameText() {
  if (nameText) nameText->Set(GetPlayerName());
}

}  // namespace pelluvia
