// The on-screen interface as a tree: UI elements (objects with a UiRect) in drawing order with
// their canvas rectangles and group alpha, and the topmost interactive element under a point.
#pragma once
#include <functional>

#include "platform/World.h"
#include "platform/render/ScreenLayout.h"

namespace pelluvia {

class Button;
class InputField;

// The element's rectangle in canvas pixels (origin top left), scale included.
PixelRect CanvasRectOf(const GameObject& object);

// Visits every active object, parents before children, roots in creation order; `alpha` is the
// product of the CanvasGroup alphas from the root down.
void ForEachInDrawOrder(const World& world, const std::function<void(GameObject&, float alpha)>& visit);

struct UiHit {
  GameObject* object = nullptr;  // the topmost element that takes pointers, or null
  Button* button = nullptr;
  InputField* field = nullptr;
};

// Elements that take pointers: buttons, text fields and rectangles that block the pointer;
// invisible ones (group alpha 0) take none.
UiHit HitTest(const World& world, Vec2 canvasPoint);

}  // namespace pelluvia
