// The notice dialog's template: a window over a dimmed screen, picture area, two text fields and
// the "ok" and "close" buttons.
#include "app/Define.h"
#include "ui/UiElement.h"
#include "online/ServerNoticeDialog.h"

namespace pelluvia {
namespace {

Text& Body(World& world, const char* name, GameObject& parent, Vec2 centre, Vec2 size) {
  Text& text = DialogText(world, name, parent, centre, size, "", 24);
  text.align = TextAlign::Left;
  return text;
}

}  // namespace

GameObject* ServerNoticeDialogPrefab(World& world) {
  DialogPanel panel = MakeDialogPanel(world, "ServerNoticeDialog", {480, 720}, "ok", "close");
  // A top-level object: the whole canvas, centred on it.
  panel.root->transform.localPosition = {270, 480, 0};
  panel.card->name = "window";
  auto& dialog = panel.root->AddComponent<ServerNoticeDialog>();
  GameObject& window = *panel.card;

  GameObject& picture = UiElement(world, "rawImage", &window, {0, -150}, {440, 330});
  dialog.rawImage = &picture.AddComponent<RawImage>();
  dialog.rawImage->color = {0.86f, 0.88f, 0.9f, 1};  // shown until a download replaces it

  dialog.bodyTextWithImage = &Body(world, "bodyTextWithImage", window, {0, 130}, {440, 200});
  dialog.bodyTextOnly = &Body(world, "bodyTextOnly", window, {0, -60}, {440, 520});

  const Define& d = Define::Instance();
  CardButton(world, "close", d.NORMAL_DIALOG_SELECT_TEXT_3, window, {-110, 300}, 200, false,
             [&dialog] { dialog.OnButtonClick("close"); });
  CardButton(world, "ok", d.NORMAL_DIALOG_SELECT_TEXT_1, window, {110, 300}, 200, true,
             [&dialog] { dialog.OnButtonClick("ok"); });
  return panel.root;
}

}  // namespace pelluvia
