// Texts that must fit their boxes, and names in any script: a caption shrinks into its button, a
// name stays on one line ending in "…", and emoji, Hebrew and Arabic draw from the font chain
// instead of the CJK face's empty boxes.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <utility>
#include <vector>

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

// The line breaks of a Japanese text are in no face: looking for them must not open every face of
// the chain (megabytes and a dozen files for the first dialog).
TEST(TextFit, LineBreaksOpenNoOtherFace) {
  FontLibrary fonts;
  TextRuns runs(fonts);
  SDL_Surface* s = runs.Draw("育て方はとっても簡単です。\n水を交換しましょう。\r\n\tクラゲ", 24, false);
  ASSERT_NE(s, nullptr);
  EXPECT_GT(s->h, 2 * TTF_FontLineSkip(fonts.Get(24, false))) << "three lines";
  SDL_FreeSurface(s);
  for (int face = 1; face <= fonts.fallbackCount(); ++face)
    EXPECT_FALSE(fonts.FallbackOf(face)->tried) << fonts.FallbackOf(face)->file;
}

// A face closed while no text needed it opens again on the next text, which looks as before.
TEST(TextFit, IdleFacesCloseAndOpenAgainUnchanged) {
  FontLibrary fonts;
  TextRuns runs(fonts);
  auto pixels = [&](const char* text, bool bold) {
    SDL_Surface* s = runs.Draw(text, 26, bold);
    EXPECT_NE(s, nullptr);
    if (!s) return std::vector<Uint32>{};
    std::vector<Uint32> out;
    for (int y = 0; y < s->h; ++y) {
      const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
      out.insert(out.end(), row, row + s->w);
    }
    SDL_FreeSurface(s);
    return out;
  };
  const struct {
    const char* text;
    bool bold;
  } cases[] = {{"20.000528mm", false}, {"メニュー", true}, {"ユラ\U0001FABC", false}, {"שלום", false}};
  std::vector<std::vector<Uint32>> before;
  for (const auto& c : cases) before.push_back(pixels(c.text, c.bold));
  const auto now = FontLibrary::Clock::now();
  EXPECT_FALSE(fonts.CloseIdle(now)) << "just used";
  EXPECT_TRUE(fonts.CloseIdle(now + FontLibrary::kIdleClose + std::chrono::seconds(1)));
  for (int face = 1; face <= fonts.fallbackCount(); ++face) EXPECT_FALSE(fonts.FallbackOf(face)->font);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].text);
    EXPECT_EQ(pixels(cases[i].text, cases[i].bold), before[i]);
  }
  EXPECT_FALSE(fonts.CloseIdle(FontLibrary::Clock::now())) << "opened again by the texts";
}

// A centred text's shorter line sits under the middle of the longer one, not at its left end; a
// left-aligned one keeps both lines' starts together. In the primary face alone (SDL_ttf wraps) and
// with a run from another face (our own lines).
TEST(TextFit, ACentredTextCentresEachLine) {
  FontLibrary fonts;
  TextRuns runs(fonts);
  TTF_Font* primary = fonts.Get(28, false);
  ASSERT_NE(primary, nullptr);
  const int skip = TTF_FontLineSkip(primary);
  // The first and last columns with ink in rows [top, bottom).
  auto ink = [](SDL_Surface* s, int top, int bottom) {
    int first = s->w, last = -1;
    for (int y = std::max(0, top); y < std::min(s->h, bottom); ++y) {
      const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
      for (int x = 0; x < s->w; ++x)
        if ((row[x] >> 24) > 64) first = std::min(first, x), last = std::max(last, x);
    }
    return std::pair<int, int>{first, last};
  };
  for (const char* text : {"Tide Pool: a reef far\nat sea", "潮だまりのサンゴ礁と海\nの道", "ユラ🪼ユラ🪼ユラ🪼\nユラ"}) {
    SCOPED_TRACE(text);
    for (bool centred : {false, true}) {
      SDL_Surface* s = runs.Draw(text, 28, false, centred);
      ASSERT_NE(s, nullptr);
      ASSERT_EQ(s->format->BytesPerPixel, 4);
      const auto [a1, b1] = ink(s, 0, skip);
      const auto [a2, b2] = ink(s, skip, s->h);
      ASSERT_LT(a1, b1);
      ASSERT_LT(a2, b2);
      ASSERT_LT(b2 - a2, (b1 - a1) / 2) << "the second line is the shorter";
      if (centred) EXPECT_NEAR((a2 + b2) / 2.0, (a1 + b1) / 2.0, 4.0);
      else EXPECT_NEAR(a2, a1, 4);
      SDL_FreeSurface(s);
    }
  }
}

}  // namespace
}  // namespace pelluvia
