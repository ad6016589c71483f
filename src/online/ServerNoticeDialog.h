// The controller of one open notice dialog: the notice's text, an optional downloaded picture and
// an "ok" button that opens the notice's link. Pressing any button closes it.
#pragma once
#include <optional>
#include <string>

#include "platform/Engine.h"
#include "platform/RawImage.h"
#include "platform/Tween.h"
#include "rules/JsonRecords.h"
#include "ui/ScaleTween.h"

namespace pelluvia {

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
