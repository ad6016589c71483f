#include "creature/Player.h"
#include "creature/SpriteAnimator.h"
#include "creature/TankTouch.h"
#include "scenes/CreatureTemplates.h"
#include "scenes/SceneParts.h"

namespace pelluvia {

namespace {
// World units of the picture at scale 1: at birth (scale 0.2) a small but readable jellyfish whose
// bell spans the tank well before the growth rules offer the bigger tank (scale 5.3).
constexpr float kPictureSize = 3.0f;
// The swimming area's inner faces; the goal box and the pellets' fall lie inside them.
constexpr float kTankLeft = -2.8f, kTankRight = 2.8f, kTankBottom = -4.5f, kTankTop = 5.0f;
constexpr float kWallThickness = 1.0f;

void Wall(World& world, Vec2 centre, Vec2 halfSize) {
  GameObject& o = world.CreateObject("wall");
  o.tag = "wall";
  o.transform.localPosition = {centre.x, centre.y, 0};
  auto& body = o.AddComponent<Rigidbody2D>();
  body.settings.type = BodyType::Static;
  body.settings.shape = ColliderShape::Box;
  body.settings.halfSize = halfSize;
  body.settings.friction = 0;
}

void TankWalls(World& world) {
  const float t = kWallThickness, midX = (kTankLeft + kTankRight) / 2, midY = (kTankBottom + kTankTop) / 2;
  const float halfW = (kTankRight - kTankLeft) / 2 + t, halfH = (kTankTop - kTankBottom) / 2 + t;
  Wall(world, {kTankLeft - t / 2, midY}, {t / 2, halfH});
  Wall(world, {kTankRight + t / 2, midY}, {t / 2, halfH});
  Wall(world, {midX, kTankBottom - t / 2}, {halfW, t / 2});
  Wall(world, {midX, kTankTop + t / 2}, {halfW, t / 2});
}

// A jellyfish: light, neutrally buoyant, slowed by the water so a stroke ends in a long coast.
BodySettings JellyfishBody() {
  BodySettings s;
  s.type = BodyType::Dynamic;
  s.shape = ColliderShape::Circle;
  s.radius = 0.24f * kPictureSize;  // the bell; the tentacles trail outside it
  // A creature that outgrows its tank (no bigger tank taken) still swims between the walls.
  s.maxRadius = 2.0f;
  s.mass = 0.2f;
  s.linearDamping = 0.6f;
  s.gravityScale = 0;
  s.fixedRotation = true;  // only the creature itself turns
  s.friction = 0;
  s.restitution = 0.2f;
  return s;
}
}  // namespace

void BuildCreature(World& world, SceneRefs& refs) {
  refs.tapRipplePrefab = MakeTapRipple;
  refs.namePanelPrefab = MakeNamePanel;
  refs.playerSelectPanelPrefab = MakePlayerSelectPanel;

  TankWalls(world);

  GameObject& player = world.CreateObject("player");
  player.tag = "Player";
  player.transform.localScale = {0.2f, 0.2f, 0.2f};  // until the growth rules set it
  player.AddComponent<Rigidbody2D>().settings = JellyfishBody();
  auto& logic = player.AddComponent<Player>();

  // The object's origin is the bell's centre, so the creature turns about its bell and the
  // tentacles swing behind; the bell sits in the upper part of the picture.
  GameObject& picture = world.CreateObject("sprite");
  picture.transform.SetParent(&player);
  picture.transform.localPosition = {0, -0.25f * kPictureSize, 0};
  auto& sprite = picture.AddComponent<Sprite>();
  sprite.size = {kPictureSize, kPictureSize};
  sprite.layer = SortingLayer::Creature;
  sprite.picture = "kumanomi_0";
  picture.AddComponent<SpriteAnimator>().pictures = CreaturePictures();

  // The feeding point: the mouth drawn on the bell, just below its centre.
  GameObject& mouth = world.CreateObject("mouse_pos");
  mouth.transform.SetParent(&player);
  mouth.transform.localPosition = {0, -0.05f * kPictureSize, 0};

  logic.spriteObj = &picture;
  logic.nameText = refs.nameText ? refs.nameText->GetComponent<Text>() : nullptr;
  logic.tapEffectPrefab = refs.tapRipplePrefab;
  refs.player = &player;

  world.CreateObject("tank_touch").AddComponent<TankTouch>().player = &logic;
}

}  // namespace pelluvia
