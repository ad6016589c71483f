// The notice service: once per game start it fetches the maker's notice list and shows the first
// notice this device has not shown before. Process-wide; it survives scene loads.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/http/HttpClient.h"
#include "rules/JsonRecords.h"

namespace pelluvia {

class ServerNotice : public Component {
 public:
  static constexpr const char* SAVE_KEY_PREFIX = "serverNoticeResult_";

  // The single instance of the world, on an object named "ServerNotice" made on first use.
  static ServerNotice& Instance(World& world);

  // `callback(true)` once a notice dialog has opened, `callback(false)` when none was shown.
  void CheckServerNotice(std::function<void(bool)> callback);
  // Delivers the server's list; an unusable reply delivers an empty one.
  Routine GetJson(std::function<void(std::vector<serverNoticeData>)> callback);
  static bool IsJson(const http::Response& input);

  void DispServerNotice(const serverNoticeData& data);
  bool GetServerNoticeResult(const serverNoticeData& data) const;
  void SetServerNoticeResult(const serverNoticeData& data);
  static std::string GetServerNoticeResultSaveKey(const serverNoticeData& data);

 private:
  void _chooseNotice(const std::vector<serverNoticeData>& list, const std::function<void(bool)>& callback);
};

}  // namespace pelluvia
