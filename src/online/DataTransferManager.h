// Carries the creature's name and birth date to another device: issues a transfer code on the old
// device and redeems one on the new, where the restored values are stored and the scene reloaded.
#pragma once
#include <functional>
#include <string>

#include "platform/Engine.h"
#include "platform/http/CurlClient.h"

namespace pelluvia {

class DataTransferManager : public Component {
 public:
  static constexpr const char* USER_ID_SAVE_KEY = "USER_ID_SAVE_KEY";
  Template codeInputPanelPrefab;

  void AddData();
  void StartGetData();
  void GetData(const std::string& code);
  // Delivers the reply body when it passes the reply check, the empty string otherwise.
  Routine GetJson(std::string url, std::function<void(std::string)> callback);
  static bool IsJson(const http::Response& input);
  // The 5-character user id, made and stored (without saving the store) on first use.
  std::string GetUserId();

 private:
  void _issue(bool isLangJa);
  void _onAddReply(const std::string& body, bool isLangJa);
  void _onGetReply(const std::string& body, bool isLangJa);
  void _showGetFailure(bool isLangJa);
};

}  // namespace pelluvia
