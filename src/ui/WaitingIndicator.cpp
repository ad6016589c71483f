/*
 * Keeps one card per world and holds the count of pending requests on that card's own component.
 * Begin finds the card or builds it, then raises the count; End lowers it and hides the card at
 * zero, leaving it for the next Begin. Each Begin needs one End, or the card stays up.
 */
#include "ui/WaitingIndicator.h"

#include <nlohmann/json.hpp>

#include "ui/UiElement.h"

namespace pelluvia {

namespace {
// The search has to reach a hidden card too, or Begin would build a second one.
WaitingIndicator* Find(World& world) { return world.FindObjectOfType<WaitingIndicator>(true); }
}  // namespace

void WaitingIndicator::Begin(World& world) {
  WaitingIndicator* w = Find(world);
  if (!w) {
    // Without a system service the text falls back to Japanese.
    const bool ja = !world.services().system || world.services().system->language() == SystemLanguage::Japanese;
    // Over the panel it answers, below nothing: made last, it draws last.
    GameObject& root = UiElement(world, "waiting_indicator", nullptr, {270, 480}, {540, 960});
    root.GetComponent<UiRect>()->blocksPointer = true;  // the press was taken; no second one meanwhile
    root.AddComponent<Image>().color = {0, 0, 0, 0.12f};
    GameObject& card = UiElement(world, "waiting_card", &root, {0, 0}, {240, 64});
    auto& face = card.AddComponent<Image>();
    face.color = {0.05f, 0.09f, 0.13f, 0.85f};
    face.cornerRadius = 32;
    auto& label = UiElement(world, "waiting_text", &card, {-14, 0}, {170, 64}).AddComponent<Text>();
    label.Set(ja ? "通信中" : "Connecting");
    label.fontSize = 24;
    label.shadow = false;
    label.align = TextAlign::Right;
    auto& dots = UiElement(world, "waiting_dots", &card, {86, 0}, {40, 64}).AddComponent<Text>();
    dots.fontSize = 24;
    dots.shadow = false;
    dots.align = TextAlign::Left;
    w = &root.AddComponent<WaitingIndicator>();
    w->dots_ = &dots;
  }
  ++w->pending_;
  w->gameObject().SetActive(true);
}

void WaitingIndicator::End(World& world) {
  WaitingIndicator* w = Find(world);
  // An End with no card or no pending request is ignored, so the count stays at zero or above.
  if (!w || w->pending_ == 0) return;
  if (--w->pending_ == 0) {
    w->gameObject().SetActive(false);
    w->shown_ = 0;
  }
}

void WaitingIndicator::Update() {
  shown_ += world().time().deltaTime;
  // Three dots filling in turn: it is alive, not stuck.
  static const char* const kDots[] = {".", "..", "..."};
  // Each step lasts 0.4 s: at 0.9 s the index is 2, three dots; at 1.3 s it wraps to 0, one dot.
  if (dots_) dots_->Set(kDots[static_cast<int>(shown_ / 0.4f) % 3]);
}

void WaitingIndicator::Inspect(nlohmann::json& snapshot) const { snapshot["waiting"] = pending_; }

}  // namespace pelluvia
