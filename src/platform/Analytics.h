// The analytics client as the game uses it: made for a property, an application name and version;
// each page view is a session of its own (a start, an app view with the screen name, an end).
#pragma once
#include <string>

namespace pelluvia {

class IAnalyticsClient {
 public:
  virtual ~IAnalyticsClient() = default;
  virtual void Configure(const std::string& profileId, const std::string& appName, const std::string& version) = 0;
  virtual void StartSession() = 0;
  virtual void SendAppView(const std::string& screenName) = 0;
  virtual void EndSession() = 0;
};

}  // namespace pelluvia
