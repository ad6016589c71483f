// The main scene is built in parts, one per subsystem; each part fills in the references the
// later parts and the controllers need (as a scene editor would link them).
#pragma once
#include "platform/World.h"

namespace pelluvia {

class Text;

struct SceneRefs {
  // Tank and world
  GameObject* mainCamera = nullptr;
  GameObject* background = nullptr;  // the tank background whose colour is the water tint
  GameObject* player = nullptr;      // the creature
  // User interface
  GameObject* uiCanvas = nullptr;    // "Canvas": the whole on-screen interface
  GameObject* buttons = nullptr;     // the button group
  GameObject* texts = nullptr;       // the status texts group
  GameObject* watchEndButton = nullptr;
  GameObject* dayText = nullptr;     // named "day"
  GameObject* sizeText = nullptr;    // "size"
  GameObject* foodText = nullptr;    // "food"
  GameObject* waterText = nullptr;   // "water"
  GameObject* nameText = nullptr;    // "name"
  GameObject* poolButton = nullptr;
  GameObject* poolResetButton = nullptr;
  GameObject* menuPanel = nullptr;
  GameObject* lightButton = nullptr;  // the menu's light row
  Text* lightButtonText = nullptr;
  // Object templates
  Template foodPrefab;
  Template adLoadCanvasPrefab;
  Template namePanelPrefab;
  Template codeInputPanelPrefab;
  Template playerSelectPanelPrefab;
  Template tapRipplePrefab;
};

// In build order.
void BuildTank(World& world, SceneRefs& refs);      // camera, background, fitting
void BuildUi(World& world, SceneRefs& refs);        // canvas, texts, buttons, menu, panel templates
void BuildCreature(World& world, SceneRefs& refs);  // the creature, its feeding point, tank walls
void BuildCare(World& world, SceneRefs& refs);      // care clock and managers, fader, pellets
void BuildAudio(World& world, SceneRefs& refs);     // music choice and sound setting
void BuildLights(World& world, SceneRefs& refs);    // the light modes and the light button's owner
void BuildAds(World& world, SceneRefs& refs);       // the ad coordinator and its templates
void BuildApp(World& world, SceneRefs& refs);       // the state machine and the button dispatcher

}  // namespace pelluvia
