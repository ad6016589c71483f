/*
 * Lays out each open dialog in canvas units and converts to output pixels only when it draws or
 * measures text. Draw goes through the deque from front to back, so the last dialog lies on top.
 * DrawOne stores the button rectangles by dialog id, and ButtonAt tests exactly those, so a dialog
 * answers to the pointer only once it has been drawn.
 */
#include "platform/render/DialogCards.h"

#include <algorithm>

#include "platform/DialogLook.h"
#include "platform/render/Shapes.h"

namespace pelluvia {

namespace {
constexpr float kCardWidth = 448;
constexpr float kPadding = 30;
constexpr float kTitleSize = DialogLook::kTitleSize;
constexpr float kTextSize = DialogLook::kTextSize;
constexpr float kButtonHeight = DialogLook::kButtonHeight;
constexpr float kGap = 18;
constexpr Color kCard = DialogLook::kCard;
constexpr Color kInk = DialogLook::kInk;
constexpr Color kAccent = DialogLook::kAccent;
}  // namespace

// The left rectangle means 0 for a choice and 2 for a message with an extra button. The choice is
// tested first, so a choice that also has an action still gives 0.
int DialogCards::ButtonAt(const OpenDialog& d, Vec2 p) const {
  auto it = buttons_.find(d.id);
  if (it == buttons_.end()) return -1;
  if (it->second.confirm.Contains(p)) return 1;
  if (d.kind == "choice" && it->second.refuse.Contains(p)) return 0;
  if (d.action && it->second.refuse.Contains(p)) return 2;  // the extra button sits where a refusal would
  return -1;
}

void DialogCards::Draw(FrameRenderer& renderer, const ScreenLayout& layout, const std::deque<OpenDialog>& open) {
  // Closed dialogs lose their rectangles here, so the map does not grow with each dialog ever
  // shown.
  std::erase_if(buttons_, [&](const auto& entry) {
    return std::none_of(open.begin(), open.end(), [&](const OpenDialog& d) { return d.id == entry.first; });
  });
  for (const OpenDialog& s : open) {
    // Each dialog dims what is behind it, so older ones sink back.
    renderer.shapes().Fill({0, 0, static_cast<float>(layout.outputWidth), static_cast<float>(layout.outputHeight)}, 0,
                           ToSdl(DialogLook::kDim));
    DrawOne(renderer, layout, s);
  }
}

void DialogCards::DrawOne(FrameRenderer& renderer, const ScreenLayout& layout, const OpenDialog& s) {
  const float k = layout.canvasScale();
  const float inner = kCardWidth - 2 * kPadding;
  TextCache& texts = renderer.texts();
  // Measure first: the texts' heights in canvas pixels decide the card's height.
  auto measure = [&](int part, const std::string& t, float size, bool bold) {
    if (t.empty()) return 0.0f;
    // The dialog's address plus a part number (0 title, 1 text) serves as a key that tells its
    // texts apart. The text is made at output size and its height divided by k again: at k = 1.5
    // the 388 units of inner width become 582 pixels.
    const TextTexture& tex = texts.Get(reinterpret_cast<const char*>(&s) + part, static_cast<unsigned long long>(s.id),
                                       t, static_cast<int>(size * k + 0.5f), static_cast<int>(inner * k), bold);
    return tex.height / k;
  };
  const float titleH = measure(0, s.title, kTitleSize, true);
  const float textH = measure(1, s.text, kTextSize, false);
  // A title 30 high and a text 60 high give 30 + 40.8 + 60 + 28.8 + 30 = 189.6 plus the button.
  // Without a title its gap goes too.
  float height = kPadding + (titleH > 0 ? titleH + kGap * 0.6f : 0) + textH + kGap * 1.6f + kButtonHeight + kPadding;
  // The card is centred, so the cap leaves at least 20 units free above and below it.
  height = std::min(height, kCanvasHeight - 40);
  PixelRect card{(kCanvasWidth - kCardWidth) / 2, (kCanvasHeight - height) / 2, kCardWidth, height};

  auto px = [&](const PixelRect& c) {
    Vec2 tl = layout.CanvasToPixel({c.x, c.y});
    return PixelRect{tl.x, tl.y, c.w * k, c.h * k};
  };
  ShapeCache& shapes = renderer.shapes();
  shapes.Fill(px({card.x, card.y + 4, card.w, card.h}), DialogLook::kCornerRadius * k, SDL_Color{0, 0, 0, 60});
  shapes.Fill(px(card), DialogLook::kCornerRadius * k, ToSdl(kCard));

  float y = card.y + kPadding;
  const char* base = reinterpret_cast<const char*>(&s);
  if (titleH > 0) {
    renderer.DrawText(base + 0, static_cast<unsigned long long>(s.id), s.title, kTitleSize, true, kInk, 1, false,
                      px({card.x + kPadding, y, inner, titleH}), 0, true);
    // This must advance by the same amount as the height sum above, or the text drifts from the
    // room reserved for it.
    y += titleH + kGap * 0.6f;
  }
  if (textH > 0)
    renderer.DrawText(base + 1, static_cast<unsigned long long>(s.id), s.text, kTextSize, false, kInk, 1, false,
                      px({card.x + kPadding, y, inner, textH}), 0, true);

  // Measured from the card's bottom edge, so the buttons stay inside the card even when its height
  // was capped.
  const float by = card.y + card.h - kPadding - kButtonHeight;
  const bool choice = s.kind == "choice";
  const bool two = choice || static_cast<bool>(s.action);  // a message with an extra button has two too
  // Two buttons share 388 - 18 units, 185 each, which puts the right one 30 + 185 + 18 = 233 from
  // the card's edge. A single button takes all 388.
  const float bw = two ? (inner - kGap) / 2 : inner;
  // The confirming button is on the right of a choice, filled; the refusing one is outlined.
  Buttons& b = buttons_[s.id];
  b.confirm = {card.x + kPadding + (two ? bw + kGap : 0), by, bw, kButtonHeight};
  b.refuse = {card.x + kPadding, by, two ? bw : 0, kButtonHeight};
  // The pressed look belongs to one dialog id, so the other open cards draw their buttons
  // unpressed.
  const int armed = armedDialog_ == s.id ? armed_ : -1;
  const std::string& confirmLabel = choice ? s.confirm : s.single;
  Color fill = armed == 1 ? Color{kAccent.r * 0.75f, kAccent.g * 0.75f, kAccent.b * 0.75f, 1} : kAccent;
  shapes.Fill(px(b.confirm), kButtonHeight / 2 * k, ToSdl(fill));
  renderer.DrawText(base + 2, 0, confirmLabel, kTextSize, true, {1, 1, 1, 1}, 1, false, px(b.confirm), 1, true,
                    TextFit::Shrink);
  if (two) {
    if (armed == 0 || armed == 2) shapes.Fill(px(b.refuse), kButtonHeight / 2 * k, SDL_Color{30, 117, 158, 40});
    shapes.Stroke(px(b.refuse), kButtonHeight / 2 * k, std::max(1.0f, DialogLook::kOutline * k), ToSdl(kAccent));
    renderer.DrawText(base + 3, 0, choice ? s.refuse : s.actionLabel, kTextSize, true, kAccent, 1, false,
                      px(b.refuse), 1, true, TextFit::Shrink);
  }
}

}  // namespace pelluvia
