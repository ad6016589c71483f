// The notice dialog's template: a window over a dimmed screen, picture area, two text fields and
// the "ok" and "close" buttons.
#include "app/Define.h"
#include "ui/UiElement.h"
#include "online/ServerNoticeDialog.h"

namespace pelluvia {
namespace {

Text& Body(World& world, const char* name, GameObject& parent, Vec2 centre, Vec2 size) {
  auto& text = UiElement(world, name, &parent, centre, size).AddComponent<Text>();
  text.fontSize = 24;
  text.color = {0.15f, 0.2f, 0.3f, 1};
  text.shadow = false;
  text.align = TextAlign::Left;
  return text;
}

void AddButton(World& world, const char* name, const std::string& label, GameObject& parent, Vec2 centre,
               ServerNoticeDialog& dialog, Color colour) {
  std::string buttonName = name;
  CardButton(world, name, label, parent, centre, colour, [&dialog, buttonName] { dialog.OnButtonClick(buttonName); });
}

}  // namespace

GameObject* ServerNoticeDialogPrefab(World& world) {
  GameObject& root = UiElement(world, "ServerNoticeDialog", nullptr, {270, 480}, {540, 960});
  root.GetComponent<UiRect>()->blocksPointer = true;
  root.AddComponent<Panel>();
  root.AddComponent<Image>().color = {0, 0, 0.05f, 0.55f};
  auto& dialog = root.AddComponent<ServerNoticeDialog>();

  GameObject& window = UiElement(world, "window", &root, {0, 0}, {480, 720});
  auto& back = window.AddComponent<Image>();
  back.color = {0.95f, 0.97f, 1, 1};
  back.cornerRadius = 24;

  GameObject& picture = UiElement(world, "rawImage", &window, {0, -150}, {440, 330});
  dialog.rawImage = &picture.AddComponent<RawImage>();
  dialog.rawImage->color = {0.78f, 0.86f, 0.94f, 1};  // shown until a download replaces it

  dialog.bodyTextWithImage = &Body(world, "bodyTextWithImage", window, {0, 130}, {440, 200});
  dialog.bodyTextOnly = &Body(world, "bodyTextOnly", window, {0, -60}, {440, 520});

  AddButton(world, "close", Define::Instance().NORMAL_DIALOG_SELECT_TEXT_3, window, {-110, 300}, dialog, {0.62f, 0.66f, 0.72f, 1});
  AddButton(world, "ok", Define::Instance().NORMAL_DIALOG_SELECT_TEXT_1, window, {110, 300}, dialog, {0.2f, 0.55f, 0.85f, 1});
  return &root;
}

}  // namespace pelluvia
