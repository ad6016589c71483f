// The controller of one open notice dialog: the notice's text, an optional downloaded picture and
// an "ok" button that opens the notice's link. Pressing any button closes it.
#pragma once
#include <optional>
#include <string>

#include "platform/Engine.h"
#include "platform/RawImage.h"
#include "platform/Tween.h"
#include "rules/JsonRecords.h"

namespace pelluvia {

// A scale tween set up in a template and played forward when asked.
struct ScaleTween {
  Vec3 from{0.6f, 0.6f, 1};
  Vec3 to{1, 1, 1};
  float duration = 0.3f;
  Ease ease = Ease::OutBack;
  void PlayForward(GameObject& target) const { target.world().tweens().Scale(target, from, to, duration, ease); }
};

class ServerNoticeDialog : public Component {
 public:
  static constexpr const char* PREFAB_PATH = "Prefab/ServerNoticeDialog";

  RawImage* rawImage = nullptr;
  Text* bodyTextWithImage = nullptr;
  Text* bodyTextOnly = nullptr;
  ScaleTween utScale;
  serverNoticeData data;

  // Creates a dialog from the template as a top-level object of the scene and opens it.
  static ServerNoticeDialog* Show(World& world, const serverNoticeData& data);

  void SetData(const serverNoticeData& notice);
  void Show();
  Routine SetImage(std::optional<std::string> imageUrl);
  void OnButtonClick(const std::string& buttonName);
  void Inspect(nlohmann::json& snapshot) const override;
};

// The object template stored as PREFAB_PATH.
GameObject* ServerNoticeDialogPrefab(World& world);

}  // namespace pelluvia
