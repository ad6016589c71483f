// A small "waiting" card over everything, from a request the player started to its reply: the
// game has heard the press, the server is slow. Requests count, so two at once show one card
// until both are back. The card belongs to its scene and goes with it.
#pragma once
#include "platform/Engine.h"

namespace pelluvia {

class WaitingIndicator : public Component {
 public:
  // A request starts: the card shows (made on first use).
  static void Begin(World& world);
  // Its reply arrived, whatever it says: the card goes when none is left.
  static void End(World& world);

  void Update() override;
  int pending() const { return pending_; }
  void Inspect(nlohmann::json& snapshot) const override;

 private:
  int pending_ = 0;
  float shown_ = 0;
  Text* dots_ = nullptr;
};

}  // namespace pelluvia
