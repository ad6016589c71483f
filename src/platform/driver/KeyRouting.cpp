/*
 * Hands a key to the open dialogs if there are any, and otherwise clicks the matching button of
 * the newest active panel, without trying an older panel when that button is missing or disabled.
 */
#include "platform/driver/KeyRouting.h"

#include "platform/Widgets.h"

namespace pelluvia {

bool RouteAnswerKey(World& world, DialogStack& dialogs, AnswerKey key) {
  if (!dialogs.open().empty()) return dialogs.AnswerTop(key == AnswerKey::Enter);
  KeyAnswers* newest = nullptr;
  // Among active owners the highest serial wins: 12 beats 7 in any list order.
  for (auto& o : world.objects())
    if (!o->destroyed() && o->activeInHierarchy())
      if (auto* k = o->GetComponent<KeyAnswers>(); k && (!newest || o->serial() > newest->gameObject().serial()))
        newest = k;
  if (!newest) return false;
  const std::string& name = key == AnswerKey::Enter ? newest->confirm : newest->refuse;
  if (name.empty()) return false;
  GameObject& owner = newest->gameObject();
  GameObject* child = owner.name == name ? &owner : owner.FindChild(name);
  Button* button = child && child->activeInHierarchy() ? child->GetComponent<Button>() : nullptr;
  if (!button || !button->interactable) return false;
  button->Click();
  return true;
}

}  // namespace pelluvia
