// The notice dialog's template: a window over a dimmed screen, picture area, two text fields and
// the "ok" and "close" buttons.
#include "app/Define.h"
#include "online/ServerNoticeDialog.h"

namespace pelluvia {
namespace {

GameObject& Element(World& world, const char* name, GameObject* parent, Vec2 centre, Vec2 size) {
  GameObject& o = world.CreateObject(name);
  o.transform.SetParent(parent);
  o.transform.localPosition = {centre.x, centre.y, 0};
  o.AddComponent<UiRect>().size = size;
  return o;
}

Text& Body(World& world, const char* name, GameObject& parent, Vec2 centre, Vec2 size) {
  auto& text = Element(world, name, &parent, centre, size).AddComponent<Text>();
  text.fontSize = 24;
  text.color = {0.15f, 0.2f, 0.3f, 1};
  text.shadow = false;
  text.align = TextAlign::Left;
  return text;
}

void AddButton(World& world, const char* name, const std::string& label, GameObject& parent, Vec2 centre,
               ServerNoticeDialog& dialog, Color colour) {
  GameObject& b = Element(world, name, &parent, centre, {180, 64});
  auto& face = b.AddComponent<Image>();
  face.color = colour;
  face.cornerRadius = 14;
  std::string buttonName = name;
  b.AddComponent<Button>().onClick = [&dialog, buttonName] { dialog.OnButtonClick(buttonName); };
  GameObject& caption = Element(world, "label", &b, {0, 0}, {180, 64});
  auto& text = caption.AddComponent<Text>();
  text.text = label;
  text.fontSize = 26;
  text.bold = true;
  text.shadow = false;
}

}  // namespace

GameObject* ServerNoticeDialogPrefab(World& world) {
  GameObject& root = Element(world, "ServerNoticeDialog", nullptr, {270, 480}, {540, 960});
  root.GetComponent<UiRect>()->blocksPointer = true;
  root.AddComponent<Panel>();
  root.AddComponent<Image>().color = {0, 0, 0.05f, 0.55f};
  auto& dialog = root.AddComponent<ServerNoticeDialog>();

  GameObject& window = Element(world, "window", &root, {0, 0}, {480, 720});
  auto& back = window.AddComponent<Image>();
  back.color = {0.95f, 0.97f, 1, 1};
  back.cornerRadius = 24;

  GameObject& picture = Element(world, "rawImage", &window, {0, -150}, {440, 330});
  dialog.rawImage = &picture.AddComponent<RawImage>();
  dialog.rawImage->color = {0.78f, 0.86f, 0.94f, 1};  // shown until a download replaces it

  dialog.bodyTextWithImage = &Body(world, "bodyTextWithImage", window, {0, 130}, {440, 200});
  dialog.bodyTextOnly = &Body(world, "bodyTextOnly", window, {0, -60}, {440, 520});

  AddButton(world, "close", Define::Instance().NORMAL_DIALOG_SELECT_TEXT_3, window, {-110, 300}, dialog, {0.62f, 0.66f, 0.72f, 1});
  AddButton(world, "ok", Define::Instance().NORMAL_DIALOG_SELECT_TEXT_1, window, {110, 300}, dialog, {0.2f, 0.55f, 0.85f, 1});
  return &root;
}

}  // namespace pelluvia
