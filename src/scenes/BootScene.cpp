/*
 * Registers a builder for each of three scenes and defines the boot and push builders. Both put up
 * the same title and then create their scene's manager object.
 */
#include "app/BootScenes.h"
#include "app/Define.h"
#include "scenes/Scenes.h"
#include "services/GoogleAnalytics.h"

namespace pelluvia {

namespace {
// Shared by both builders, so the title has the same place, size and text in either scene.
void AddTitle(World& world) {
  GameObject& title = world.CreateObject("title");
  title.transform.localPosition = {270, 440, 0};
  title.AddComponent<UiRect>().size = {480, 120};
  auto& text = title.AddComponent<Text>();
  text.fontSize = 64;
  text.Set(Define::Instance().APP_TITLE);
}

void BuildBoot(World& world) {
  AddTitle(world);
  // Set before its creation hook connects the client: the constructor argument carries it.
  world.CreateObject("GoogleAnalytics").AddComponent<GoogleAnalytics>(Define::Instance().ANALYTICS_PROPERTY_ID);
  // Created last, so the title and the analytics component already exist when this one is added.
  world.CreateObject("FirstSceneManager").AddComponent<FirstSceneManager>();
}

void BuildPush(World& world) {
  AddTitle(world);
  world.CreateObject("PushSceneManager").AddComponent<PushSceneManager>();
}
}  // namespace

void RegisterScenes(World& world) {
  world.RegisterScene(BOOT_SCENE, BuildBoot);
  world.RegisterScene("push", BuildPush);
  world.RegisterScene("default", BuildDefaultScene);
}

}  // namespace pelluvia
