// The creature's frame update while 100 pellets are in the tank: the nearest-pellet walk, the fast
// turn and the push or braking; and the whole frame with the physics step.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "care/FoodManager.h"
#include "creature/Player.h"
#include "platform/SqlitePreferences.h"
#include "platform/physics/Box2DPhysics.h"

namespace pelluvia {
namespace {

// Builds a small world by hand (a creature with a body, a sprite and a mouth as children, and a
// list of bare food objects) and times it in two ways. The first benchmark calls the creature's
// Update directly, so the world is not stepped between calls. The second runs World::Step, which
// reaches Box2D through the physicsStep hook.
struct Tank {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "pelluvia_creature_bench";
  std::unique_ptr<SqlitePreferences> prefs;
  Box2DPhysics physics;
  std::unique_ptr<World> world;
  Player* player = nullptr;
  Sprite* sprite = nullptr;

  explicit Tank(int pellets) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    prefs = std::make_unique<SqlitePreferences>((dir / "prefs.sqlite").string());
    prefs->SetInt("playerType", 1);
    Services s;
    s.prefs = prefs.get();
    s.physics = &physics;
    world = std::make_unique<World>(s, 1);
    world->physicsStep = [this](float dt) { physics.Step(dt); };

    auto& food = world->CreateObject("FoodManager").AddComponent<FoodManager>();
    food.enabled = false;  // the list only
    // A constant seed lays the pellets out the same way on each run, so timings can be compared.
    Random layout(9);
    for (int i = 0; i < pellets; ++i) {
      GameObject& p = world->CreateObject("food");
      p.transform.localPosition = {layout.Range(-2.5f, 2.5f), layout.Range(-4.0f, 5.0f), 0};
      food.foodObjList.push_back(&p);
    }

    GameObject& o = world->CreateObject("player");
    o.transform.localScale = {0.6f, 0.6f, 0.6f};
    auto& body = o.AddComponent<Rigidbody2D>();
    body.settings.gravityScale = 0;
    body.settings.fixedRotation = true;
    body.settings.mass = 0.2f;
    body.settings.linearDamping = 0.6f;
    player = &o.AddComponent<Player>();
    GameObject& picture = world->CreateObject("sprite");
    picture.transform.SetParent(&o);
    sprite = &picture.AddComponent<Sprite>();
    sprite->picture = "kumanomi_12";
    player->spriteObj = &picture;
    GameObject& mouth = world->CreateObject("mouse_pos");
    mouth.transform.SetParent(&o);
    mouth.transform.localPosition = {0, 0.3f, 0};
    // One frame runs before either timed loop, which keeps first-frame work out of the figures.
    world->Step(1.0 / 60.0);
  }
  ~Tank() {
    // The world goes first, since its services hold bare pointers to prefs and physics; the store
    // goes next, before its folder is removed.
    world.reset();
    prefs.reset();
    std::filesystem::remove_all(dir);
  }
};

void BM_PlayerUpdateWith100Pellets(benchmark::State& state) {
  Tank tank(100);
  // Update is called without World::Step here, so the frame time is set by hand.
  tank.world->time().deltaTime = 1.0f / 60.0f;
  for (auto _ : state) {
    tank.player->Update();
    benchmark::DoNotOptimize(tank.player->goalPos);
  }
}
BENCHMARK(BM_PlayerUpdateWith100Pellets);

void BM_CreatureFrameWith100Pellets(benchmark::State& state) {
  Tank tank(100);
  for (auto _ : state) tank.world->Step(1.0 / 60.0);
  state.counters["objects"] = static_cast<double>(tank.world->objects().size());
}
BENCHMARK(BM_CreatureFrameWith100Pellets);

}  // namespace
}  // namespace pelluvia
