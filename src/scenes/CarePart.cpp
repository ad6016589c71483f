/*
 * Creates the objects that carry the care managers and wires them to the scene through SceneRefs.
 * The player, texts, buttons and background are read from refs during the call, so whatever fills
 * them has to run before BuildCare.
 */
#include "care/CameraFade.h"
#include "care/FoodManager.h"
#include "care/GrowManager.h"
#include "care/TimeManager.h"
#include "care/WaterManager.h"
#include "scenes/SceneParts.h"
#include "ui/BehindStatus.h"

namespace pelluvia {

namespace {
// Serves as the pellet prefab: a function, not a stored object, so each call creates a new pellet.
GameObject* MakePellet(World& world) {
  GameObject& o = world.CreateObject("food");
  o.tag = "food";
  auto& sprite = o.AddComponent<Sprite>();
  sprite.picture = "food";
  sprite.layer = SortingLayer::Food;
  sprite.size = {0.22f, 0.22f};
  o.AddComponent<Food>();
  o.AddComponent<BehindStatus>();  // it falls from the top through the status rows: behind them
  return &o;
}

// A null object gives a null text, so a missing label does not crash the build.
Text* TextOf(GameObject* o) { return o ? o->GetComponent<Text>() : nullptr; }
}  // namespace

void BuildCare(World& world, SceneRefs& refs) {
  refs.foodPrefab = MakePellet;

  world.CreateObject("TimeManager").AddComponent<TimeManager>();

  auto& grow = world.CreateObject("GrowManager").AddComponent<GrowManager>();
  // These fields are assigned after AddComponent returns, so the component's constructor cannot
  // use them.
  grow.player = refs.player;
  grow.dayText = TextOf(refs.dayText);
  grow.sizeText = TextOf(refs.sizeText);
  grow.poolChangeButton = refs.poolButton;
  grow.poolResetButton = refs.poolResetButton;

  auto& food = world.CreateObject("FoodManager").AddComponent<FoodManager>();
  food.foodPrefab = refs.foodPrefab;
  food.foodText = TextOf(refs.foodText);

  auto& water = world.CreateObject("WaterManager").AddComponent<WaterManager>();
  water.bg = refs.background;
  water.waterText = TextOf(refs.waterText);

  world.CreateObject("CameraFade").AddComponent<CameraFade>();
}

}  // namespace pelluvia
