// The event dialogs of the main state machine and the review prompt.
#include "app/AppManager.h"
#include "app/Define.h"
#include "app/Dialog.h"
#include "care/GrowManager.h"
#include "care/WaterManager.h"
#include "creature/Player.h"
#include "services/GoogleAnalytics.h"

namespace pelluvia {

// The feeding hint opens from the answer to the first message, so the two come one after the
// other. The water and state steps below sit outside that callback and do not depend on the
// answer.
void AppManager::ShowNewDialog() {
  const std::string& d = Define::Instance().DEFAULA_PLAYE_NAME;
  World* w = &world();
  bool ja = isLangJa;
  Dialog::SetNormalLabels(world());
  std::string title = ja ? "あなたの" + d + "を育てましょう" : "Grow your " + d + "!";
  std::string text = ja ? "育て方はとっても簡単です。\n四日に一度は餌をやり、一週間に一度は水を交換しましょう。\n" + d +
                              "は毎日少しずつ大きくなります。"
                        : "Care of " + d + " is very easy.\nFeed your " + d +
                              " once every four days and change the water once a week.";
  // Although d is a reference here, the capture copies the string, so the callback owns its text.
  world().services().dialogs->ShowMessage(title, text, [w, ja, d](bool) {
    Dialog::SetNormalLabels(*w);
    std::string hintTitle = ja ? "さっそく餌をあげてみましょう" : "First, Let's feed your " + d + ".";
    std::string hintText = ja ? d + "は少しおなかが減っているようです。\n満腹になるまで餌をあげましょう。"
                              : d + " looks a little hungry.\nFeed it until full.";
    w->services().dialogs->ShowMessage(hintTitle, hintText, [](bool) {});
  });
  if (!waterManager) waterManager = world().FindObjectOfType<WaterManager>();
  if (waterManager) waterManager->SetWaterCleen();
  state(STATE::NORMAL);
  // Whichever start step runs first, the idle game shows its size, tank buttons and texts.
  if (growManager && foodManager) _showCareDisplays();
}

// Closing this message leads to the review prompt or to the interstitial, not to both: a true
// result from _showReviewDialog means the prompt has been opened, and the ad is left out.
void AppManager::_showWaterChangeEndDialog() {
  Dialog::SetNormalLabels(world());
  std::string title = isLangJa ? "水が綺麗になりました！" : "Completed!";
  std::string text = isLangJa ? "一週間に一度は水を交換してあげましょう" : "Change the water once a week.";
  world().services().dialogs->ShowMessage(title, text, [self = ComponentRef<AppManager>(this)](bool) {
    AppManager* app = self.Get();
    if (!app || app->_showReviewDialog()) return;
    app->_showAdLoadingThenInterstitial();
  });
}

// Returns true only when the prompt was opened. Three gates come first: no earlier answer, at
// least day 7, and a random draw. On day 6 the result is false without a draw; from day 7 a draw
// of 1 puts the prompt off to a later call.
bool AppManager::_showReviewDialog() {
  IPreferences& prefs = *world().services().prefs;
  if (prefs.GetInt("reviewFlag", 0) != 0) return false;
  if (growManager->getDay() < 7) return false;
  if (world().random().Range(0, 2) == 1) return false;
  const Define& d = Define::Instance();
  Dialog::SetReviewLabels(world());
  // The callback holds the world and not this component, so the answer is stored even if the
  // AppManager is gone by then. Yes and no both set the flag; only yes opens the store page.
  World* w = &world();
  world().services().dialogs->ShowChoice(d.REVIEW_DIALOG_TITLE, d.REVIEW_DIALOG_BODY, [w](bool yes) {
    w->services().prefs->SetInt("reviewFlag", 1);
    w->services().prefs->Save();  // the player answered once: never asked again, even after a crash
    GoogleAnalytics::Send(*w, std::string("/ReviewDialog/") + (yes ? "yes" : "no"));
    if (yes && w->services().system) w->services().system->OpenURL(Define::Instance().AN_STORE_URL);
  });
  return true;
}

void AppManager::_showDieDialog() {
  Player* p = playerClass ? playerClass : world().FindObjectOfType<Player>(true);
  // With no Player found, the name is left empty and the dialog still appears.
  std::string n = p ? p->GetPlayerName() : "";
  std::string d = Define::Instance().DEFAULA_PLAYE_NAME;
  Dialog::SetNormalLabels(world());
  std::string text = isLangJa ? n + "は死んでしまいました……。\n新しい" + d + "を育てましょう。"
                              : "Your " + n + " has died.\nLet's grow the new one.";
  IDialogService& dialogs = *world().services().dialogs;
  dialogs.ShowMessage(text, [self = ComponentRef<AppManager>(this)](bool) {
    AppManager* app = self.Get();
    if (!app) return;
    // The id is cleared as soon as the message is answered, so dieDialogId_ does not go on naming
    // a closed dialog.
    app->dieDialogId_ = -1;
    // Sent before the state moves to RESET; a death on day 12 is reported as /Die/Day12.
    GoogleAnalytics::Send(app->world(), "/Die/Day" + std::to_string(app->growManager->getDay()));
    app->state(STATE::RESET);
  });
  // Read straight after ShowMessage, before another dialog can become the last one shown.
  dieDialogId_ = dialogs.lastShownId();
}

void AppManager::_showPoolLvUpDialog() {
  const std::string& d = Define::Instance().DEFAULA_PLAYE_NAME;
  Dialog::SetNormalLabels(world());
  std::string title = isLangJa ? "水槽を大きくしますか？" : "Do you want to increase the water tank?";
  std::string text = isLangJa ? "（水槽を大きくすると、" + d + "が今までより小さく見えます）"
                              : "(*" + d + " will look smaller than now.)";
  world().services().dialogs->ShowChoice(title, text, [self = ComponentRef<AppManager>(this)](bool yes) {
    if (AppManager* app = self.Get()) {
      // Only a refusal sets the state back to NORMAL here; after a yes, what follows is left to
      // incrementPoolLv.
      if (yes) app->growManager->incrementPoolLv(); else app->state(STATE::NORMAL);
    }
  });
}

// Works like the enlarging dialog, but without a title: yes hands over to resetPoolLv, no returns
// the state to NORMAL, and an answer that comes after the AppManager is gone does nothing.
void AppManager::_showPoolLvResetDialog() {
  Dialog::SetNormalLabels(world());
  std::string text = isLangJa ? "水槽を最初の大きさに戻しますか？" : "Do you want to reset the water tank?";
  world().services().dialogs->ShowChoice(text, [self = ComponentRef<AppManager>(this)](bool yes) {
    if (AppManager* app = self.Get()) {
      if (yes) app->growManager->resetPoolLv(); else app->state(STATE::NORMAL);
    }
  });
}

}  // namespace pelluvia
