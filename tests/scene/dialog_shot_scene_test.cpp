// The headless picture is the frame the player sees: an open dialog is in it as its card over the
// dimmed tank, its button where the window draws it, and gone once answered.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game_fixture.h"
#include "platform/Assets.h"
#include "platform/render/Capture.h"
#include "platform/render/DialogCards.h"
#include "support/Picture.h"

namespace pelluvia::test {
namespace {

constexpr Rgb kAccentRgb{0.12 * 255, 0.46 * 255, 0.62 * 255};

bool NearAccent(Rgb c) {
  return std::abs(c.r - kAccentRgb.r) < 15 && std::abs(c.g - kAccentRgb.g) < 15 && std::abs(c.b - kAccentRgb.b) < 15;
}

class DialogShot : public GameFixture {
 protected:
  ::Picture Shot(const std::string& name) {
    const std::string path = (dir_ / name).string();
    Run("shot " + path);
    return ::Picture(path);
  }

  // The top dialog's confirming button as the window's cards place it, in canvas pixels.
  PixelRect ConfirmButton() {
    OffscreenCanvas window(static_cast<int>(kCanvasWidth), static_cast<int>(kCanvasHeight), FindAssetRoot(), {});
    DialogCards cards;
    FrameRenderer& frame = window.renderer();
    frame.BeginFrame(game->world());
    cards.Draw(frame, frame.Layout(game->world()), game->dialogs().open());
    frame.EndFrame();
    const OpenDialog& top = game->dialogs().open().back();
    float x0 = kCanvasWidth, y0 = kCanvasHeight, x1 = 0, y1 = 0;
    for (float y = 0; y < kCanvasHeight; y += 1)
      for (float x = 0; x < kCanvasWidth; x += 1)
        if (cards.ButtonAt(top, {x, y}) == 1)
          x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    return {x0, y0, x1 - x0, y1 - y0};
  }
};

Region Fractions(float x0, float y0, float x1, float y1) {
  return {x0 / kCanvasWidth, y0 / kCanvasHeight, x1 / kCanvasWidth, y1 / kCanvasHeight};
}

TEST_F(DialogShot, AnOpenDialogIsInTheShotAsItsCardOverTheDimmedTank) {
  Start();
  Run("frames 30");
  ASSERT_FALSE(game->dialogs().open().empty()) << "the first launch greets with a dialog";
  const PixelRect b = ConfirmButton();
  ASSERT_GT(b.w, 100);
  ASSERT_GT(b.h, 20);
  const ::Picture open = Shot("open.png");
  while (!game->dialogs().open().empty()) Run("answer yes\nframes 2");
  const ::Picture closed = Shot("closed.png");
  ASSERT_TRUE(open.ok());
  ASSERT_TRUE(closed.ok());
  ASSERT_EQ(open.width(), static_cast<int>(kCanvasWidth)) << "canvas pixels are picture pixels here";

  // The button's end, clear of its centred label, in the accent the window fills it with.
  const Region buttonEnd = Fractions(b.x + b.h * 0.5f, b.y + b.h * 0.3f, b.x + b.w * 0.2f, b.y + b.h * 0.7f);
  EXPECT_TRUE(NearAccent(open.Mean(buttonEnd))) << open.Mean(buttonEnd).r << " " << open.Mean(buttonEnd).g << " "
                                                 << open.Mean(buttonEnd).b;
  EXPECT_FALSE(NearAccent(closed.Mean(buttonEnd)));
  EXPECT_GT(open.ShareDifferent(closed, Fractions(b.x, b.y, b.x + b.w, b.y + b.h), 60), 0.9);
  // Below the button, the card's own off-white.
  const Region cardFoot = Fractions(b.x, b.y + b.h + 6, b.x + b.w, b.y + b.h + 22);
  EXPECT_GT(open.ShareBrighterThan(cardFoot, 235), 0.95);
  EXPECT_LT(closed.ShareBrighterThan(cardFoot, 235), 0.5);
  // Around the card the tank is dimmed.
  const Region top{0.05, 0.02, 0.95, 0.1};
  EXPECT_LT(open.Mean(top).Luma(), closed.Mean(top).Luma() * 0.75);
}

}  // namespace
}  // namespace pelluvia::test
