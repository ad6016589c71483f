// What the colour-changing lights share: the seven-colour palette, the pick of a new colour that
// differs from the light's own, and the linear blend of a light's colour over a fixed time.
#pragma once
#include <functional>
#include <vector>

#include "platform/Engine.h"
#include "platform/Light.h"

namespace pelluvia {

// In the order the behaviours list them.
std::vector<Color> LightPalette();

// Equal when the sum of the squared differences of the four components is below 1e-10.
bool SameColor(Color a, Color b);

// A colour of `list` drawn at random until it differs from `from`; `from` itself when no colour
// of the list differs from it (a list of one colour, the light already that colour).
Color PickNewColor(const std::vector<Color>& list, Color from, Random& random);

// Blends `light` from its colour now to `to` over `duration` seconds of game time: a step at once
// and one each following frame, the last on the frame that reaches the duration. `stop`, asked
// before each step, ends the blend where it is.
Routine BlendLightColor(World& world, Light& light, Color to, float duration, std::function<bool()> stop = {});

}  // namespace pelluvia
