// The creature's frames drawn through the shared renderer with the real pictures: the frame made
// nearest its size on screen is chosen, a grown creature's edge is smooth rather than stepped, a
// large turned creature lands where the whole picture would, and sets no longer drawn are let go.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/Camera.h"
#include "platform/Widgets.h"
#include "platform/World.h"
#include "platform/render/Capture.h"

namespace pelluvia {
namespace {

const std::filesystem::path kAssets = std::filesystem::path(PELLUVIA_TEST_DIR) / ".." / "assets";

std::vector<Uint32> ReadRow(OffscreenCanvas& canvas, int y, int width) {
  std::vector<Uint32> row(static_cast<size_t>(width));
  SDL_Rect r{0, y, width, 1};
  SDL_RenderReadPixels(canvas.renderer().sdl(), &r, SDL_PIXELFORMAT_RGBA8888, row.data(), width * 4);
  return row;
}

struct Creature {
  World world{Services{}};
  Sprite* sprite = nullptr;
  explicit Creature(float scale, float turn) {
    GameObject& o = world.CreateObject("sprite");
    o.transform.localScale = {scale, scale, scale};
    o.transform.SetRotation(turn);
    sprite = &o.AddComponent<Sprite>();
    sprite->picture = "kumanomi_5";
    sprite->size = {3, 3};
  }
};

TEST(CreatureFrames, TheSizeMadeNearestTheDrawnOneIsChosen) {
  OffscreenCanvas canvas(540, 960, kAssets, {});
  PictureCache& pictures = canvas.renderer().pictures();
  struct Case {
    float drawn;
    int width;  // of the texture chosen; the sizes above 256 are cropped to 188/256 of it
  };
  for (const Case& c : {Case{30, 64}, Case{58, 64}, Case{90, 128}, Case{250, 256}, Case{330, 376}, Case{700, 752},
                        Case{3000, 752}}) {
    const SizedTexture t = pictures.ForSize("kumanomi_5", c.drawn);
    ASSERT_NE(t.texture, nullptr) << c.drawn;
    int w = 0;
    SDL_QueryTexture(t.texture, nullptr, nullptr, &w, nullptr);
    EXPECT_EQ(w, c.width) << "drawn " << c.drawn;
    EXPECT_TRUE(t.sized);
  }
  const SizedTexture plain = pictures.ForSize("food", 500);
  EXPECT_FALSE(plain.sized);
  EXPECT_EQ(plain.coverW, 1);
}

// Stair-steps are plateaus with sharp corners between them: a picture differs from its own
// 3 x 3 blur there. A smooth edge differs little. Measured as the mean difference in luma over
// the pixels the creature covers in the middle of the screen.
double Roughness(OffscreenCanvas& canvas) {
  std::vector<std::vector<double>> luma;
  for (int y = 200; y < 760; ++y) {
    const auto row = ReadRow(canvas, y, 540);
    std::vector<double> l(row.size());
    for (size_t x = 0; x < row.size(); ++x)
      l[x] = 0.299 * (row[x] >> 24) + 0.587 * ((row[x] >> 16) & 255) + 0.114 * ((row[x] >> 8) & 255);
    luma.push_back(std::move(l));
  }
  double sum = 0;
  int n = 0;
  for (size_t y = 1; y + 1 < luma.size(); ++y)
    for (size_t x = 1; x + 1 < luma[y].size(); ++x) {
      if (luma[y][x] == 0) continue;  // the clear colour
      double blur = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) blur += luma[y + dy][x + dx];
      sum += std::abs(luma[y][x] - blur / 9);
      ++n;
    }
  return n ? sum / n : 0;
}

TEST(CreatureFrames, AGrownCreatureHasNoStairSteps) {
  for (float turn : {0.0f, 17.0f}) {
    OffscreenCanvas canvas(540, 960, kAssets, {});
    Creature creature(5.3f, turn);  // a year old: the picture is 15.9 world units, 1526 px here
    canvas.renderer().Draw(creature.world);
    // The 256 px frame enlarged six times without smoothing measures 3.4 to 3.6; smooth, 1.7 to 1.8.
    EXPECT_LT(Roughness(canvas), 2.5) << "turn " << turn;
  }
}

// The large turned creature is cut to the part that can show before it is turned: its pixels
// must be those of the whole picture turned, drawn on a canvas large enough to hold it whole at
// the same pixels per world unit (three times the size, a camera three times as high).
TEST(CreatureFrames, ACutTurnedCreatureLandsWhereTheWholeOneWould) {
  for (bool mirrored : {false, true}) {
    OffscreenCanvas small(540, 960, kAssets, {}), big(1620, 2880, kAssets, {});
    Creature a(2.0f, 33.0f), b(2.0f, 33.0f);  // 576 px: wider than the small canvas
    if (mirrored) {
      a.sprite->gameObject().transform.localScale.x = -2.0f;
      b.sprite->gameObject().transform.localScale.x = -2.0f;
    }
    GameObject& eye = b.world.CreateObject("camera");
    eye.tag = "MainCamera";
    eye.AddComponent<Camera>().orthographicSize = 15;
    small.renderer().Draw(a.world);
    big.renderer().Draw(b.world);
    int compared = 0, drawn = 0, close = 0;
    for (int y = 100; y < 900; y += 20) {
      const auto s = ReadRow(small, y, 540), w = ReadRow(big, y + 960, 1620);
      for (int x = 0; x < 540; ++x) {
        const Uint32 p = s[static_cast<size_t>(x)], q = w[static_cast<size_t>(x + 540)];
        if ((p >> 8) == 0 && (q >> 8) == 0) continue;
        ++compared;
        drawn += (p >> 8) != 0;
        int d = 0;
        for (int shift : {24, 16, 8}) d += std::abs(static_cast<int>((p >> shift) & 255) - static_cast<int>((q >> shift) & 255));
        close += d <= 24;
      }
    }
    ASSERT_GT(compared, 3000);
    EXPECT_GT(static_cast<double>(close) / compared, 0.97) << (mirrored ? "mirrored" : "as drawn");
  }
}

// Drawn a little larger than one of its sizes (600 px nominal: the 512 px frame enlarged by
// 1.17), the turned creature is still made at its size once and turned by us, never scaled and
// turned by the renderer from the frame's own texture each frame.
TEST(CreatureFrames, JustAboveASizeTheTurnedCreatureIsStillMadeAtItsSize) {
  OffscreenCanvas canvas(540, 960, kAssets, {});
  Creature creature(600.0f / 96 / 3, 17.0f);  // 96 px a world unit, the picture 3 units
  canvas.renderer().Draw(creature.world);
  EXPECT_GT(canvas.renderer().pictures().sizedBytes(), 0u);
  // What is let go is counted off the budget as it was counted on: else the budget fills with
  // pictures no longer held and every frame is made again.
  creature.sprite->gameObject().transform.localScale = {0.2f, 0.2f, 0.2f};
  for (int i = 0; i < 400; ++i) canvas.renderer().Draw(creature.world);
  EXPECT_EQ(canvas.renderer().pictures().sizedCount(), 1u);
  EXPECT_LE(canvas.renderer().pictures().sizedBytes(), 58u * 58u * 4u) << "only the small turned frame is held";
}

TEST(CreatureFrames, ASetNoLongerDrawnIsLetGo) {
  OffscreenCanvas canvas(540, 960, kAssets, {});
  Creature creature(5.3f, 0);
  canvas.renderer().Draw(creature.world);
  EXPECT_EQ(canvas.renderer().pictures().sizedCount(), 1u);
  creature.sprite->gameObject().transform.localScale = {0.2f, 0.2f, 0.2f};  // a new creature after a reset
  for (int i = 0; i < 400; ++i) canvas.renderer().Draw(creature.world);
  EXPECT_EQ(canvas.renderer().pictures().sizedCount(), 1u) << "only the small frame is kept";
}

}  // namespace
}  // namespace pelluvia
