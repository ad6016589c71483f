#include "scenes/SceneParts.h"
#include "ui/ButtonManager.h"

namespace pelluvia {

namespace {
GameObject& UiObject(World& world, const char* name, GameObject* parent, Vec2 centre, Vec2 size) {
  GameObject& o = world.CreateObject(name);
  o.transform.SetParent(parent);
  o.transform.localPosition = {centre.x, centre.y, 0};
  o.AddComponent<UiRect>().size = size;
  return o;
}

GameObject& StatusText(World& world, const char* name, GameObject* parent, Vec2 centre) {
  GameObject& o = UiObject(world, name, parent, centre, {250, 40});
  o.AddComponent<Text>().align = TextAlign::Left;
  return o;
}
}  // namespace

void BuildUi(World& world, SceneRefs& refs) {
  GameObject& canvas = UiObject(world, "Canvas", nullptr, {270, 480}, {540, 960});
  refs.uiCanvas = &canvas;

  GameObject& texts = UiObject(world, "texts", &canvas, {0, 0}, {540, 960});
  refs.texts = &texts;
  refs.dayText = &StatusText(world, "day", &texts, {-140, -440});
  refs.sizeText = &StatusText(world, "size", &texts, {120, -440});
  refs.foodText = &StatusText(world, "food", &texts, {-140, -400});
  refs.waterText = &StatusText(world, "water", &texts, {120, -400});
  refs.nameText = &UiObject(world, "name", &canvas, {0, -300}, {400, 40});
  refs.nameText->AddComponent<Text>();

  GameObject& buttons = UiObject(world, "buttons", &canvas, {0, 0}, {540, 960});
  refs.buttons = &buttons;
  auto& dispatcher = world.CreateObject("ButtonManager").AddComponent<ButtonManager>();
  const char* row[] = {"food", "water", "picture", "watch", "menu"};
  for (int i = 0; i < 5; ++i) {
    GameObject& b = UiObject(world, row[i], &buttons, {-216.0f + 108.0f * i, 350}, {96, 96});
    std::string name = row[i];
    b.AddComponent<Button>().onClick = [&dispatcher, name] { dispatcher.OnButtonInput(name); };
  }
  refs.poolButton = &UiObject(world, "pool", &buttons, {-150, 240}, {200, 64});
  refs.poolButton->AddComponent<Button>().onClick = [&dispatcher] { dispatcher.OnButtonInput("pool"); };
  refs.poolResetButton = &UiObject(world, "pool_reset", &buttons, {150, 240}, {200, 64});
  refs.poolResetButton->AddComponent<Button>().onClick = [&dispatcher] { dispatcher.OnButtonInput("pool_reset"); };

  refs.watchEndButton = &UiObject(world, "watch_end", &canvas, {216, 350}, {96, 96});
  refs.watchEndButton->AddComponent<Button>().onClick = [&dispatcher] { dispatcher.OnButtonInput("watch_end"); };
  refs.watchEndButton->SetActive(false);
}

}  // namespace pelluvia
