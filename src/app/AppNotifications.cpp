// The reminders scheduled when the game leaves the foreground.
#include "app/AppManager.h"
#include "app/Define.h"
#include "app/LocalNotification.h"
#include "app/ReminderSchedule.h"
#include "care/FoodManager.h"
#include "care/GrowManager.h"
#include "care/WaterManager.h"
#include "creature/Player.h"

namespace pelluvia {

// Collects the care values of this moment into one ReminderInputs, lets BuildReminders turn them
// into a list and passes each entry to LocalNotification. Pausing and quitting both come through
// here, so the pending reminders are cancelled first and the whole set is built anew; otherwise
// each departure would add a second copy.
void AppManager::_registerLocalNotifications() {
  const Define& def = Define::Instance();
  // The fallback search also finds a creature hidden behind the death dialog, so its name still
  // reaches the texts.
  Player* p = playerClass ? playerClass : world().FindObjectOfType<Player>(true);
  ReminderInputs in;
  in.isLangJa = isLangJa;
  in.name = p ? p->GetPlayerName() : "";
  in.species = def.DEFAULA_PLAYE_NAME;
  LocalNotification::AllClear(world());
  in.hunger50 = foodManager->getHungryNoticeSeconds(50);
  in.hunger25 = foodManager->getHungryNoticeSeconds(25);
  in.hunger10 = foodManager->getHungryNoticeSeconds(10);
  in.hunger5 = foodManager->getHungryNoticeSeconds(5);
  in.waterHalf = waterManager->getHalfWaterQualitySeconds();
  in.waterNearDeath = waterManager->getNearDeathWaterQualitySeconds();
  in.day = growManager->getDay();
  int id = 0;
  for (const Reminder& r : BuildReminders(in))
    LocalNotification::AddSchedule(world(), "", r.text, id++, 0, r.delay, def.NOTIFICATION_CHANNEL, r.kind);
}

}  // namespace pelluvia
