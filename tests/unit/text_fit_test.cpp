// Texts that must fit their boxes, and names in any script: a caption shrinks into its button, a
// name stays on one line ending in "…", and emoji, Hebrew and Arabic draw from the font chain
// instead of the CJK face's empty boxes.
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/World.h"
#include "platform/render/Capture.h"

namespace pelluvia {
namespace {

TEST(TextFit, CaptionsShrinkAndNamesEndInAnEllipsis) {
  OffscreenCanvas canvas(540, 960, "/nonexistent", {});
  TextCache& texts = canvas.renderer().texts();
  const int oneLine = texts.Get(&texts, 0, "A", 25, 0, true).height;
  const struct {
    const char* text;
    int width;
    TextFit fit;
  } cases[] = {
      {"キャンセル", 120, TextFit::Shrink},         // wider than the button at 25 px
      {"Enter save-code", 150, TextFit::Shrink},
      {"OK", 150, TextFit::Shrink},                 // fits: as it is
      {"とても長い名前のクラゲちゃんですよ", 200, TextFit::Ellipsis},
      {"A jellyfish with a very long name indeed", 200, TextFit::Ellipsis},
  };
  int key = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const TextTexture& t = texts.Get(&cases[key++], 0, c.text, 25, c.width, true, c.fit);
    ASSERT_NE(t.texture, nullptr);
    EXPECT_LE(t.width, c.width);
    EXPECT_LE(t.height, oneLine) << "one line";
  }
  const TextTexture& ok = texts.Get(&key, 0, "OK", 25, 150, true, TextFit::Shrink);
  EXPECT_EQ(ok.height, oneLine) << "a caption that fits keeps its size";
}

// The CJK face has no Hebrew, Arabic or emoji: alone it draws each as the same empty box.
TEST(TextFit, NamesInOtherScriptsAndEmojiDrawRealGlyphs) {
  FontLibrary fonts;
  TextRuns runs(fonts);
  TTF_Font* cjk = fonts.Get(28, false);
  ASSERT_NE(cjk, nullptr);
  auto boxes = [&](const char* text) {
    int w = 0;
    TTF_SizeUTF8(fonts.Get(28, false), text, &w, nullptr);
    return w;
  };
  for (const char* name : {"שלום", "سلام", "🪼🐙", "ユラ🪼"}) {
    SCOPED_TRACE(name);
    SDL_Surface* s = runs.Draw(name, 28, false);
    ASSERT_NE(s, nullptr);
    EXPECT_NE(s->w, boxes(name)) << "drawn by another face than the boxes";
    // Something is drawn, and an emoji in colour where the installed faces have it.
    int inked = 0, coloured = 0;
    for (int y = 0; y < s->h; ++y)
      for (int x = 0; x < s->w; ++x) {
        const Uint32 p = static_cast<const Uint32*>(s->pixels)[y * s->pitch / 4 + x];
        const int a = p >> 24, r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
        inked += a > 128;
        coloured += a > 128 && (std::abs(r - g) > 40 || std::abs(g - b) > 40);
      }
    EXPECT_GT(inked, 20);
    if (std::string(name).find("\xF0\x9F") != std::string::npos) {
      EXPECT_GT(coloured, 10);
    }
    SDL_FreeSurface(s);
  }
  // Every face of the chain that is installed was found by the character it is for.
  EXPECT_NE(fonts.FaceFor(U'ש', false), 0);
  EXPECT_NE(fonts.FaceFor(U'س', false), 0);
  EXPECT_NE(fonts.FaceFor(U'\U0001FABC', false), 0);
  EXPECT_EQ(fonts.FaceFor(U'ク', false), 0);
}

}  // namespace
}  // namespace pelluvia
