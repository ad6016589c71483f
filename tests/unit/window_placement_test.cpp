// Where the window comes back: the place kept in the data folder, fitted to today's displays.
#include <gtest/gtest.h>

#include "platform/sdl/WindowPlacement.h"
#include "support/ScratchDir.h"

namespace pelluvia {
namespace {

// Tests the two halves of restoring a window: FitToDisplays, which turns a saved rectangle into a
// usable one for the given displays, and the save and load pair that keeps it in a folder. Both
// report "nothing usable" as an empty optional, so callers must check before reading the result.
TEST(WindowPlacement, TheKeptPlaceIsFittedToTheDisplaysThereAreNow) {
  const WindowRect laptop{0, 0, 1280, 800}, right{1280, 0, 1920, 1080}, minimum{0, 0, 180, 320};
  struct Case {
    const char* what;
    WindowRect saved;
    std::vector<WindowRect> displays;
    WindowRect placed;
  };
  // Rectangles are x, y, width, height. Centring on the laptop gives (1280 - 405) / 2 = 437 after
  // dropping the half, and (800 - 720) / 2 = 40. A height of 1000 is cut to 800, which forces y
  // from 40 to 0 while x stays.
  const Case cases[] = {
      {"where it was", {100, 40, 405, 720}, {laptop}, {100, 40, 405, 720}},
      {"on the second display", {1500, 100, 405, 720}, {laptop, right}, {1500, 100, 405, 720}},
      {"partly off the edge, still enough to grab", {1100, 40, 405, 720}, {laptop}, {1100, 40, 405, 720}},
      {"its display is gone: centred on the first", {1500, 100, 405, 720}, {laptop}, {437, 40, 405, 720}},
      {"its title above the screen", {100, -300, 405, 720}, {laptop}, {437, 40, 405, 720}},
      {"taller than the display now: shrunk, kept on it", {100, 40, 405, 1000}, {laptop}, {100, 0, 405, 800}},
      {"smaller than the window allows", {100, 40, 50, 60}, {laptop}, {100, 40, 180, 320}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto placed = FitToDisplays(c.saved, c.displays, minimum);
    ASSERT_TRUE(placed);
    EXPECT_EQ(*placed, c.placed) << placed->x << "," << placed->y << " " << placed->w << "x" << placed->h;
  }
  EXPECT_FALSE(FitToDisplays({0, 0, 405, 720}, {}, minimum)) << "no display: where the system puts it";
}

TEST(WindowPlacement, KeptInTheDataFolderAndIgnoredWhenUnreadable) {
  testing::ScratchDir data;
  EXPECT_FALSE(LoadWindowPlacement(data.path()));
  const WindowPlacement p{{120, 80, 330, 590}, true};
  SaveWindowPlacement(data.path(), p);
  EXPECT_EQ(LoadWindowPlacement(data.path()), std::optional<WindowPlacement>(p));
  for (const char* text : {"", "{", "[]", "{\"x\":1}", "{\"x\":1,\"y\":2,\"w\":0,\"h\":5}", "{\"x\":\"a\",\"y\":2,\"w\":3,\"h\":5}"}) {
    // Replaces the good file saved above, so a load that still succeeds has accepted bad text:
    // cut-off JSON, a wrong root type, missing fields, a zero width or a string for a number.
    testing::WriteFile(data / "window.json", text);
    EXPECT_FALSE(LoadWindowPlacement(data.path())) << text;
  }
}

}  // namespace
}  // namespace pelluvia
