// A light of the tank: a spot light's cone or a point glow, added to the colours of the water
// (the renderer draws it after the world's pictures and before the interface, so texts and
// buttons stay above it), or the ambient light the world's pictures are lit with where no other
// light falls. Its object gives its position, which may lie off screen.
#pragma once
#include "platform/Component.h"
#include "platform/Math.h"

namespace pelluvia {

// Ambient: multiplies the colours of the world's pictures (not those that glow by themselves);
// without an ambient light they show as they are.
enum class LightType { Spot, Point, Ambient };

// Where a spot light points. IntoTank: from in front of the water (a negative z) straight at it,
// lighting a round pool whose radius is the distance to the water (|z|) times the tangent of half
// the cone. Down: from its position down through the water, a beam widening from that apex.
enum class SpotFacing { IntoTank, Down };

class Light : public Component {
 public:
  LightType type = LightType::Spot;
  Color color{1, 1, 1, 1};  // black is no light at all: the blend adds it
  float spotAngle = 30;     // degrees, the whole cone
  float range = 10;         // world units: how far a beam reaches; a point glow's radius
  float intensity = 1;      // multiplies the colour's alpha
  SpotFacing facing = SpotFacing::IntoTank;
};

}  // namespace pelluvia
