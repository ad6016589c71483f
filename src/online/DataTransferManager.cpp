#include "online/DataTransferManager.h"

#include <cctype>

#include "app/Define.h"
#include "app/Dialog.h"
#include "care/CareClock.h"
#include "care/TimeManager.h"
#include "creature/Player.h"
#include "platform/Toasts.h"
#include "platform/http/HttpAwait.h"
#include "rules/JsonRecords.h"
#include "rules/ReplyCheck.h"
#include "rules/UrlEscape.h"
#include "rules/UserId.h"
#include "ui/WaitingIndicator.h"

namespace pelluvia {
namespace {

bool LanguageIsJa(World& world) { return world.services().system->language() == SystemLanguage::Japanese; }

std::string WithoutLineBreaks(std::string text) {
  std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
  return text;
}

}  // namespace

void DataTransferManager::AddData() {
  const bool isLangJa = LanguageIsJa(world());
  const char* question = isLangJa ? "これは、機種変更等の前に一時的にデータを保存しておき、後から別の端末で復元するための機能です。\n"
                                    "データを保存し、機種変更コードを発行しますか？"
                                  : "Do you want to save your current data and get save-code?";
  // The manager may be gone (a scene reload) by the time the player answers; find it afresh.
  World* w = &world();
  Dialog::ShowSelectDialog(world(), question, [w, isLangJa](bool yes) {
    if (!yes) return;
    if (auto* manager = w->FindObjectOfType<DataTransferManager>()) manager->_issue(isLangJa);
  });
}

void DataTransferManager::_issue(bool isLangJa) {
  Player* player = world().FindObjectOfType<Player>();
  TimeManager* timeManager = world().FindObjectOfType<TimeManager>();
  std::string url = Define::Instance().DATA_TRANSFER_ADD_URL;
  url += "&name=" + UrlEscape(player ? player->GetPlayerName() : "");
  url += "&date_text=" + (timeManager ? timeManager->getFirstSaveDateString() : CareClock::Stored(world(), "firstSaveDate"));
  url += "&user_id=" + GetUserId();
  url += "&issuer_key=" + GetIssuerKey();
  Log::Info("{}", url.substr(0, url.find("&issuer_key=")));  // the key stays out of the log
  WaitingIndicator::Begin(world());
  StartCoroutine(GetJson(url, [this, isLangJa](std::string body) { _onAddReply(body, isLangJa); }));
}

void DataTransferManager::_onAddReply(const std::string& body, bool isLangJa) {
  auto result = body.empty() ? std::nullopt : ParseDataTransferAddResult(body);
  if (!result) {
    if (!body.empty()) Log::Error("dataTransfer_add: the reply is not an object of text values");
    Dialog::ShowTitleDialog(world(), isLangJa ? "エラーが発生しました" : "An error has occured.");
    return;
  }
  const std::string code = result->code.value_or("");
  if (code.empty()) {
    Dialog::ShowNormalDialog(world(), result->title.value_or(""), result->text.value_or(""));
    return;
  }
  // The code is long to copy by hand onto another device: the dialog offers to copy it.
  World* w = &world();
  Dialog::SetNormalLabels(world());
  world().services().dialogs->ShowMessageWithAction(
      result->title.value_or(""), result->text.value_or(""), isLangJa ? "コードをコピー" : "Copy code",
      [w, code, isLangJa] {
        w->services().system->SetClipboardText(code);
        if (w->services().toasts) w->services().toasts->Post(isLangJa ? "コードをコピーしました" : "Code copied");
      },
      [](bool) {});
}

void DataTransferManager::StartGetData() {
  GameObject* panel = world().Instantiate(codeInputPanelPrefab);
  if (panel) panel->transform.SetParent(world().Find("Canvas"));
}

void DataTransferManager::GetData(const std::string& code) {
  const bool isLangJa = LanguageIsJa(world());
  const std::string typed = WithoutLineBreaks(code);
  std::string url = Define::Instance().DATA_TRANSFER_GET_URL + "&request_key=" + RequestKeyFor(typed) +
                    "&code=" + UrlEscape(typed);
  WaitingIndicator::Begin(world());
  StartCoroutine(GetJson(url, [this, isLangJa](std::string body) { _onGetReply(body, isLangJa); }));
}

void DataTransferManager::_onGetReply(const std::string& body, bool isLangJa) {
  if (body.empty()) {
    _showGetFailure(isLangJa);
    return;
  }
  // Everything is checked before anything is stored, so a bad reply cannot leave a new name on
  // the old creature.
  auto result = ParseDataTransferGetResult(body);
  if (!result || !result->name || !result->date_text || !CareClock::Read(world(), *result->date_text)) {
    Log::Error("dataTransfer_get: the reply lacks a name or a readable date_text; nothing restored");
    _showGetFailure(isLangJa);
    return;
  }
  Player* player = world().FindObjectOfType<Player>();
  TimeManager* timeManager = world().FindObjectOfType<TimeManager>();
  if (!player || !timeManager) {
    Log::Error("dataTransfer_get: the scene has no creature or time manager; nothing restored");
    _showGetFailure(isLangJa);
    return;
  }
  player->SetPlayerName(*result->name);
  timeManager->forceSetFirstSaveDate(*result->date_text);
  Dialog::SetNormalLabels(world());
  World* w = &world();
  world().services().dialogs->ShowMessage(
      isLangJa ? "機種変更コードの入力に成功しました。データを復元します。" : "Your data was successfully restored.",
      [w, birth = *result->date_text](bool) {
        // This device has shown nothing of the restored creature's life (its last save date is
        // the replaced creature's): the reloaded scene's growth message tells all of it.
        if (auto* time = w->FindObjectOfType<TimeManager>()) time->forceSetLastSaveDate(birth);
        w->LoadScene(w->sceneName());
      });
}

void DataTransferManager::_showGetFailure(bool isLangJa) {
  Dialog::ShowTitleDialog(world(), isLangJa ? "機種変更コードの入力に失敗しました。機種変更コードを再入力してください。"
                                            : "An error has occured.");
}

Routine DataTransferManager::GetJson(std::string url, std::function<void(std::string)> callback) {
  http::Response reply = co_await http_get(std::move(url));
  WaitingIndicator::End(world());
  if (!IsJson(reply)) {
    Log::Info("{}", reply.error);
    callback("");
    co_return;
  }
  callback(std::move(reply.body));
}

bool DataTransferManager::IsJson(const http::Response& input) { return pelluvia::IsJson(input.error, input.body); }

std::string DataTransferManager::GetIssuerKey() {
  IPreferences& prefs = *world().services().prefs;
  std::string key = prefs.GetString(ISSUER_KEY_SAVE_KEY, "");
  if (key.size() != 32) {
    key = NewUuidV4Hex();
    prefs.SetString(ISSUER_KEY_SAVE_KEY, key);
    // Before the request leaves: a code issued to a key the game then forgot could never be replaced.
    prefs.Save();
  }
  return key;
}

std::string DataTransferManager::RequestKeyFor(const std::string& code) {
  // The same code as the server reads it: case, hyphens and blanks do not make it another one.
  std::string same;
  for (char c : code) {
    if (c == '-' || c == ' ' || c == '\t') continue;
    same += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  IPreferences& prefs = *world().services().prefs;
  std::string key = prefs.GetString(REDEEM_REQUEST_KEY_SAVE_KEY, "");
  if (same != prefs.GetString(REDEEM_CODE_SAVE_KEY, "") || key.size() != 32) {
    key = NewUuidV4Hex();
    prefs.SetString(REDEEM_CODE_SAVE_KEY, same);
    prefs.SetString(REDEEM_REQUEST_KEY_SAVE_KEY, key);
    // Before the request leaves: the server may spend the code and the game be gone before its reply.
    prefs.Save();
  }
  return key;
}

std::string DataTransferManager::GetUserId() {
  IPreferences& prefs = *world().services().prefs;
  std::string id = prefs.GetString(USER_ID_SAVE_KEY, "");
  if (id.empty()) {
    id = NewUserId();
    prefs.SetString(USER_ID_SAVE_KEY, id);
  }
  return id;
}

}  // namespace pelluvia
