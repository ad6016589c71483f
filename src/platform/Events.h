// What the game asked of the platform, as events: the headless driver prints them as JSON lines.
#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace pelluvia {

class IEventSink {
 public:
  virtual ~IEventSink() = default;
  virtual void Emit(const std::string& event, nlohmann::json fields) = 0;
};

}  // namespace pelluvia
