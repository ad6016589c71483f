// The analytics client: page views, each sent as its own session (start, app view, end).
#pragma once
#include <string>

namespace pelluvia {

class IAnalyticsClient {
 public:
  virtual ~IAnalyticsClient() = default;
  virtual void Configure(const std::string& profileId, const std::string& appName, const std::string& version) = 0;
  virtual void SendPageView(const std::string& page) = 0;
};

}  // namespace pelluvia
