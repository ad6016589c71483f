// What the game gives every back end that draws it: the screen fader, drawn over everything in
// pictures while it shows, and the quit a window's close button asks for.
#pragma once
#include <optional>

#include "platform/Math.h"
#include "platform/World.h"

namespace pelluvia {

std::optional<Color> FaderColour(const World& world);
struct LaunchOptions;
// The game's part of a launch, the same for every back end: its scenes, the boot scene, the fader.
void UseGameScenes(LaunchOptions& options);
// Quits the way the game's own quit does (reminders, save); false when no game is running.
bool QuitFromWindow(World& world);

}  // namespace pelluvia
