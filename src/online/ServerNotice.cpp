/*
 * Downloads the notice list and opens a dialog for the first entry that has an id and no stored
 * flag. CheckServerNotice starts the coroutine, GetJson turns the reply into a list, and
 * _chooseNotice picks from it and answers the caller. A failed request or unreadable list travels
 * the same path as an empty list, so the caller still hears false. The stored flags are what keeps
 * a notice from being shown twice.
 */
#include "online/ServerNotice.h"

#include "app/Define.h"
#include "online/ServerNoticeDialog.h"
#include "platform/http/HttpAwait.h"
#include "rules/ReplyCheck.h"

namespace pelluvia {

ServerNotice& ServerNotice::Instance(World& world) {
  if (auto* existing = world.FindObjectOfType<ServerNotice>(true)) return *existing;
  GameObject& o = world.CreateObject("ServerNotice");
  auto& notice = o.AddComponent<ServerNotice>();
  world.DontDestroyOnLoad(o);
  return notice;
}

void ServerNotice::CheckServerNotice(std::function<void(bool)> callback) {
  Log::Info("CheckServerNotice");
  StartCoroutine(GetJson([this, callback = std::move(callback)](std::vector<serverNoticeData> list) {
    _chooseNotice(list, callback);
  }));
}

Routine ServerNotice::GetJson(std::function<void(std::vector<serverNoticeData>)> callback) {
  http::Response reply = co_await http_get(Define::Instance().SERVER_NOTICE_URL);
  if (!IsJson(reply)) {
    Log::Info("{}", reply.error);
    callback({});
    co_return;
  }
  auto list = ParseServerNoticeList(reply.body);
  if (!list) {
    // Counted as no notices, so the caller still goes on to its dialog ad.
    Log::Error("notice list: the reply is not a list of notices with text values");
    callback({});
    co_return;
  }
  callback(std::move(*list));
}

bool ServerNotice::IsJson(const http::Response& input) { return pelluvia::IsJson(input.error, input.body); }

void ServerNotice::_chooseNotice(const std::vector<serverNoticeData>& list, const std::function<void(bool)>& callback) {
  for (const serverNoticeData& data : list) {
    Log::Info("{}", data.text.value_or(""));
    // Without an id the save key would be the bare prefix, shared by every such entry, so these
    // are passed over.
    if (!data.id) continue;
    if (GetServerNoticeResult(data)) continue;
    DispServerNotice(data);
    callback(true);
    return;
  }
  callback(false);
}

void ServerNotice::DispServerNotice(const serverNoticeData& data) {
  ServerNoticeDialog::Show(world(), data);
  // The flag is set at opening, without waiting for a button press.
  SetServerNoticeResult(data);
}

bool ServerNotice::GetServerNoticeResult(const serverNoticeData& data) const {
  // A key never written reads as 0, which counts as not yet shown.
  return world().services().prefs->GetInt(GetServerNoticeResultSaveKey(data), 0) == 1;
}

void ServerNotice::SetServerNoticeResult(const serverNoticeData& data) {
  IPreferences& prefs = *world().services().prefs;
  prefs.SetInt(GetServerNoticeResultSaveKey(data), 1);
  prefs.Save();
}

std::string ServerNotice::GetServerNoticeResultSaveKey(const serverNoticeData& data) {
  // An id of "12" gives "serverNoticeResult_12".
  return SAVE_KEY_PREFIX + data.id.value_or("");
}

}  // namespace pelluvia
