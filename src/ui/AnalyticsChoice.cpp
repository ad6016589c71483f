/*
 * Shows the stored choice in a dialog and, on an answer, saves the new one before having the
 * analytics component configure its client again. Without preferences or dialogs nothing is asked.
 */
#include "ui/AnalyticsChoice.h"

#include <string>

#include "app/AppManager.h"
#include "platform/Dialogs.h"
#include "platform/System.h"
#include "platform/World.h"
#include "platform/analytics/MeasurementClient.h"
#include "services/GoogleAnalytics.h"

namespace pelluvia::AnalyticsChoice {

void Ask(World& world) {
  // Like the dispatcher: nothing while the game is busy (a fade, a dialog's wait, a death).
  AppManager* app = world.FindObjectOfType<AppManager>();
  if (!app || app->state() != AppManager::STATE::NORMAL) return;
  IPreferences* prefs = world.services().prefs;
  IDialogService* dialogs = world.services().dialogs;
  if (!prefs || !dialogs) return;
  // The key stores the refusal, not the consent: 1 means off, and a missing entry reads as 0, so
  // sending counts as on until the player declines.
  const bool on = prefs->GetInt(MeasurementClient::OptOutKey, 0) != 1;
  const bool ja = world.services().system && world.services().system->language() == SystemLanguage::Japanese;
  const std::string title = ja ? "利用状況の送信" : "Play statistics";
  const std::string text =
      ja ? std::string("ゲームをよくするため、どの画面やボタンが使われたかを開発元に送ります。名前や育てているデータは送りません。\n今は「") +
               (on ? "送る" : "送らない") + "」です。"
         : std::string("To make the game better, the maker is told which screens and buttons are used; never your "
                       "jellyfish's name or its data.\nNow: ") +
               (on ? "sent" : "not sent") + ".";
  dialogs->SetLabels(ja ? "送る" : "Send", ja ? "送らない" : "Don't send", ja ? "送る" : "Send");
  dialogs->ShowChoice(title, text, [&world](bool send) {
    // Preferences are fetched anew when the answer arrives; if they are gone, the choice is
    // dropped and the client keeps its settings.
    IPreferences* p = world.services().prefs;
    if (!p) return;
    p->SetInt(MeasurementClient::OptOutKey, send ? 0 : 1);
    p->Save();
    GoogleAnalytics::Reconfigure(world);
  });
}

}  // namespace pelluvia::AnalyticsChoice
