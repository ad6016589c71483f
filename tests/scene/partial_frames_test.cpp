// Frames built from only what changed are the frames drawn whole, pixel for pixel, all through a
// session in the headless game: dialogs over the dimmed tank, swimming under the first light mode's
// beam, a tap's ripple, feeding, the water tinting as days pass, the water change's fades, the menu
// sliding in and out, the name panel with typing, a choice dialog, and every other light mode. Two
// canvases watch every frame: one draws only what changed since its last frame, the other draws
// each frame whole.
#include <SDL_image.h>

#include <cstring>
#include <filesystem>

#include "game_fixture.h"
#include "lights/LightChanger.h"
#include "platform/Assets.h"
#include "platform/render/Capture.h"

namespace pelluvia::test {
namespace {

struct Step {
  const char* line;  // a script line, "next light" (the menu's light row), or empty
  int frames;        // then this many frames, each drawn and compared
};

// A session through everything that draws, with the frames each part is watched for.
const Step kSession[] = {
    {"", 30},                      // the welcome dialog over the dimmed tank
    {"answer yes", 100},           // the first feeding hint comes up
    {"clock +2d", 0},              // the next water reading tints the tank, while:
    {"answer yes", 180},           // the creature swims
    {"tap 0.5 1", 60},             // a ripple where the tank was tapped
    {"press food", 150},           // pellets sink, the creature goes for them
    {"", 240},
    {"press water", 200},          // fade to black, the flash, the fade back, its dialog
    {"answer yes", 30},
    {"press menu", 40},            // the menu slides in over the dim
    {"press menu_close", 40},      // and out
    {"press menu", 30},
    {"press name", 30},            // the name panel and its text field
    {"type ユラ", 10},
    {"panel ok", 40},
    {"press menu", 30},
    {"press reset", 20},           // a choice dialog
    {"answer no", 30},
    {"next light", 60},            // the beam that follows the creature, its pool on it
    {"next light", 60},            // the swinging beam
    {"next light", 30},            // three beams tapped to change colour
    {"tap 0 -2", 30},
    {"next light", 90},            // zones lighting up where the creature swims, glow bursts
    {"next light", 20},            // off again
};

Uint32 PixelOf(const SDL_Surface& s, int x, int y) {
  return static_cast<const Uint32*>(s.pixels)[static_cast<size_t>(y) * static_cast<size_t>(s.pitch) / 4 + x] & 0xFFFFFF;
}

// The first pixel that differs, or {-1, -1}.
SDL_Point FirstDifference(const SDL_Surface& a, const SDL_Surface& b) {
  for (int y = 0; y < a.h; ++y) {
    const auto* ra = static_cast<const Uint8*>(a.pixels) + static_cast<ptrdiff_t>(y) * a.pitch;
    const auto* rb = static_cast<const Uint8*>(b.pixels) + static_cast<ptrdiff_t>(y) * b.pitch;
    if (std::memcmp(ra, rb, static_cast<size_t>(a.w) * 4) == 0) continue;
    for (int x = 0; x < a.w; ++x)
      if (PixelOf(a, x, y) != PixelOf(b, x, y)) return {x, y};
  }
  return {-1, -1};
}

// The window's starting size, where every picture is drawn scaled down, a big one, where the
// tank is drawn in tiles, and twice the canvas, where it is worked out as it is drawn.
class PartialFrames : public GameFixture, public ::testing::WithParamInterface<SDL_Point> {};

TEST_P(PartialFrames, AreTheFramesDrawnWholeThroughASession) {
  GameOptions options;
  options.clock = "2026-06-01T09:00:00Z";
  options.language = SystemLanguage::Japanese;
  Start(options);
  // The lights off until the end, where each mode is watched in turn: they cost the frames drawn whole most.
  ASSERT_TRUE(game->Exec("pref int LIGHT_TYPE 4").empty());
  const int w = GetParam().x, h = GetParam().y;
  OffscreenCanvas partial(w, h, FindAssetRoot(), {}), whole(w, h, FindAssetRoot(), {});
  whole.renderer().SetPartial(false);
  int frames = 0, small = 0, unchanged = 0;
  const long long screen = static_cast<long long>(w) * h;
  for (const Step& step : kSession) {
    if (std::string(step.line) == "press water") {
      EXPECT_EQ(TextOf("water"), "72%") << "the tank was drawn tinted before the change";
    }
    if (std::string(step.line) == "next light") {
      auto* lights = game->world().FindObjectOfType<LightChanger>();
      ASSERT_NE(lights, nullptr);
      lights->progressLightType();
    } else if (*step.line) {
      ASSERT_TRUE(game->Exec(step.line).empty()) << step.line;
    }
    for (int i = 0; i < step.frames; ++i) {
      game->Frames(1);
      const FrameDamage damage = partial.Draw(game->world(), game->dialogs().open());
      whole.Draw(game->world(), game->dialogs().open());
      ++frames;
      if (damage.empty()) {
        ++unchanged;
      } else if (!damage.whole && damage.area() < screen / 4) {
        ++small;
      }
      const SDL_Point at = FirstDifference(partial.Pixels(), whole.Pixels());
      if (at.x >= 0) {
        const auto keep = std::filesystem::temp_directory_path();
        IMG_SavePNG(const_cast<SDL_Surface*>(&partial.Pixels()), (keep / "pelluvia-partial.png").c_str());
        IMG_SavePNG(const_cast<SDL_Surface*>(&whole.Pixels()), (keep / "pelluvia-whole.png").c_str());
        FAIL() << "after \"" << step.line << "\", frame " << i << ": pixel (" << at.x << ", " << at.y << ") is "
               << std::hex << PixelOf(partial.Pixels(), at.x, at.y) << " drawn from changes, "
               << PixelOf(whole.Pixels(), at.x, at.y) << " drawn whole; both frames are in " << keep;
      }
    }
  }
  // The session must have drawn mostly small pieces, or it proved little.
  EXPECT_GT(small + unchanged, frames / 2) << small << " small and " << unchanged << " unchanged of " << frames;
  EXPECT_GT(small, frames / 4);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PartialFrames, ::testing::Values(SDL_Point{405, 720}, SDL_Point{810, 1440}, SDL_Point{1080, 1920}),
                         [](const auto& info) { return std::to_string(info.param.x) + "x" + std::to_string(info.param.y); });

}  // namespace
}  // namespace pelluvia::test
