// The look of every dialog, the window's drawn ones and the game's panels alike: an off-white
// card with dark text over the dimmed game, the confirming button filled, the refusing one
// outlined, all drawn as shapes at the output size so corners stay crisp at any scale.
#pragma once
#include "platform/Math.h"

namespace pelluvia::DialogLook {

inline constexpr Color kCard{0.975f, 0.97f, 0.955f, 1};
inline constexpr Color kInk{0.13f, 0.15f, 0.19f, 1};
inline constexpr Color kAccent{0.12f, 0.46f, 0.62f, 1};
inline constexpr Color kDim{6 / 255.0f, 14 / 255.0f, 22 / 255.0f, 120 / 255.0f};
inline constexpr float kCornerRadius = 22;   // canvas pixels
inline constexpr float kButtonHeight = 60;
inline constexpr float kOutline = 2.5f;
inline constexpr float kTitleSize = 30;
inline constexpr float kTextSize = 25;

}  // namespace pelluvia::DialogLook
