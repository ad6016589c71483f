// The drawable and interactive components the game places in its scenes. They hold data only;
// a drawing back end reads them each frame, the headless driver reads and presses them.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "platform/Component.h"
#include "platform/Math.h"

namespace pelluvia {

// Sorting layers from back to front.
enum class SortingLayer { Background = 0, Default = 1, Creature = 2, Food = 3, Effect = 4, Front = 5 };

// A picture in the world, placed by the object's transform (world units).
class Sprite : public Component {
 public:
  std::string picture;          // resource name, e.g. "kumanomi_12"
  Color color{1, 1, 1, 1};      // material colour, multiplied over the picture (not clamped here)
  SortingLayer layer = SortingLayer::Default;
  int orderInLayer = 0;
  Vec2 size{1, 1};              // world units at scale 1
  bool additive = false;
};

// UI elements live on the 540 x 960 canvas; their transform's localPosition is the element's
// centre in canvas pixels (y down) relative to the parent UI element (or the canvas).
class UiRect : public Component {
 public:
  Vec2 size{100, 40};
  bool blocksPointer = false;  // a press on it does not reach the world
  // Top-level elements are drawn (and take pointers) in this order, then in creation order: the ad
  // layer's views stay above the scene's interface whatever was made later.
  int sortingOrder = 0;
  // A top-level element that is not part of the tank a player shares (an ad) stays out of pictures.
  bool inPictures = true;
};

// Multiplies the alpha of an element and everything below it; the alpha tweens drive it.
class CanvasGroup : public Component {
 public:
  float alpha = 1;
};

enum class TextAlign { Left, Center, Right };
// What a text too wide for its box does: wrap onto more lines; shrink to fit one line (wrapping
// only below 60% of its size: a button's caption); or stay on one line ending in "…" (a name).
enum class TextFit { Wrap, Shrink, Ellipsis };

class Text : public Component {
 public:
  std::string text;  // UTF-8
  int fontSize = 28;
  Color color{1, 1, 1, 1};
  TextAlign align = TextAlign::Center;
  bool bold = false;
  bool shadow = true;
  TextFit fit = TextFit::Wrap;
  unsigned long long revision = 0;  // grows when text changes: renderers cache by it
  void Set(std::string value) {
    if (value != text) {
      text = std::move(value);
      ++revision;
    }
  }
};

class Image : public Component {
 public:
  std::string picture;  // empty: a plain rectangle of `color`
  Color color{1, 1, 1, 1};
  float cornerRadius = 0;
  float outline = 0;  // canvas pixels: a plain shape drawn as an outline this wide, not filled
};

class Button : public Component {
 public:
  std::function<void()> onClick;
  bool interactable = true;
  bool pressed = false;  // held down right now (drawn darker)
  void Click() {
    if (interactable && onClick) onClick();
  }
};

class InputField : public Component {
 public:
  std::string text;
  // What the field keeps of a longer text (the name's limit); null keeps everything.
  std::string_view (*fit)(std::string_view) = nullptr;
  std::string composition;  // text being composed by the input method, not yet committed
  bool focused = false;
  std::function<void(const std::string&)> onValueChanged;
  std::function<void(const std::string&)> onEndEdit;
  void SetText(std::string value) {
    if (fit) value = std::string(fit(value));
    text = std::move(value);
    if (onValueChanged) onValueChanged(text);
  }
};

// Marks an object as a panel the player answers (name entry, code entry, notice, species choice);
// the driver's `panel NAME` presses a button below the newest one.
class Panel : public Component {};

// The buttons below an object that Enter and Escape press while it is the newest one open
// (panels and the menu): empty names press nothing.
class KeyAnswers : public Component {
 public:
  KeyAnswers() = default;
  KeyAnswers(std::string confirmButton, std::string refuseButton)
      : confirm(std::move(confirmButton)), refuse(std::move(refuseButton)) {}
  std::string confirm = "ok", refuse = "cancel";
};

}  // namespace pelluvia
