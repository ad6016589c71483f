// Page views for the publisher's statistics; the first copy survives scene loads.
#pragma once
#include "platform/Engine.h"

namespace pelluvia {

class GoogleAnalytics : public Component {
 public:
  GoogleAnalytics() = default;
  explicit GoogleAnalytics(std::string property) : profileId(std::move(property)) {}

  std::string profileId = "UA-00000000-1";
  std::string appname = "Pelluvia";
  std::string appversion = "0.0.1";
  bool autoConnect = true;

  void Awake() override;
  void OnDestroy() override;
  void Connect();
  void SendScreenTitle(const std::string& screenTitle);
  static void Send(World& world, const std::string& screenTitle);
  // The player's choice in the store changed: the client takes it from the next page view on.
  static void Reconfigure(World& world);

 private:
  IAnalyticsClient* m_ga = nullptr;
  bool isInstance_ = false;
};

}  // namespace pelluvia
