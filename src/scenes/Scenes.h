// The game's scenes, built in code: the boot scene, "push" and "default".
#pragma once

namespace pelluvia {

class World;

// Registers every scene of the game with the world; the game starts with BOOT_SCENE.
void RegisterScenes(World& world);
inline constexpr const char* BOOT_SCENE = "boot";

// Builds the parts of the main scene ("default").
void BuildDefaultScene(World& world);

}  // namespace pelluvia
