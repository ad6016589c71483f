// Carries the creature's name and birth date to another device: issues a transfer code on the old
// device and redeems one on the new, where the restored values are stored and the scene reloaded.
#pragma once
#include <functional>
#include <string>

#include "platform/Engine.h"
#include "platform/http/HttpClient.h"

namespace pelluvia {

class DataTransferManager : public Component {
 public:
  static constexpr const char* USER_ID_SAVE_KEY = "USER_ID_SAVE_KEY";
  // A secret of this game's own (32 hex digits), sent with each issue so the server replaces this
  // game's earlier code, and only this game's: the user id is shared by unrelated players.
  static constexpr const char* ISSUER_KEY_SAVE_KEY = "TRANSFER_ISSUER_KEY_SAVE_KEY";
  // The code last sent to be redeemed (as the server reads it) and the request key sent with it,
  // kept on disk so a retry after a relaunch still gets the record the server spent the code on.
  static constexpr const char* REDEEM_CODE_SAVE_KEY = "TRANSFER_REDEEM_CODE_SAVE_KEY";
  static constexpr const char* REDEEM_REQUEST_KEY_SAVE_KEY = "TRANSFER_REDEEM_REQUEST_KEY_SAVE_KEY";
  Template codeInputPanelPrefab;

  void AddData();
  void StartGetData();
  void GetData(const std::string& code);
  // Delivers the reply body when it passes the reply check, the empty string otherwise.
  Routine GetJson(std::string url, std::function<void(std::string)> callback);
  static bool IsJson(const http::Response& input);
  // The 5-character user id, made and stored (without saving the store) on first use.
  std::string GetUserId();
  std::string GetIssuerKey();
  // The request key for redeeming `code`: the same as last time when the same code is tried again
  // (its reply may have been lost after the server spent the code), a fresh one otherwise.
  std::string RequestKeyFor(const std::string& code);

 private:
  void _issue(bool isLangJa);
  void _onAddReply(const std::string& body, bool isLangJa);
  void _onGetReply(const std::string& body, bool isLangJa);
  void _showGetFailure(bool isLangJa);
};

}  // namespace pelluvia
