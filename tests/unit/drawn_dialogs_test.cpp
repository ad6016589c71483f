// The window's dialogs: stacked, answered from the top by keys, by press and release on a
// button, each callback once, with the labels set before it.
#include <gtest/gtest.h>

#include <vector>

#include "platform/World.h"
#include "platform/render/Capture.h"
#include "platform/sdl/DrawnDialogs.h"

namespace pelluvia {
namespace {

TEST(DrawnDialogs, KeysAnswerTheTopDialogFirst) {
  DrawnDialogs dialogs(nullptr);
  std::vector<std::string> answers;
  dialogs.ShowChoice("reset?", [&](bool yes) { answers.push_back(yes ? "reset:yes" : "reset:no"); });
  dialogs.ShowMessage("title", "text", [&](bool yes) { answers.push_back(yes ? "message:yes" : "message:no"); });
  EXPECT_EQ(dialogs.count(), 2u);
  EXPECT_TRUE(dialogs.AnswerTop(false));  // Escape on a message dialog is still its one button
  EXPECT_TRUE(dialogs.AnswerTop(false));  // Escape refuses the choice below it
  EXPECT_FALSE(dialogs.AnswerTop(true));
  EXPECT_EQ(answers, (std::vector<std::string>{"message:yes", "reset:no"}));
}

TEST(DrawnDialogs, APressAndReleaseOnAButtonAnswersAndADragAwayDoesNot) {
  OffscreenCanvas canvas(540, 960, "/nonexistent", {});
  World world(Services{});
  DrawnDialogs dialogs(nullptr);
  dialogs.SetLabels("OK", "キャンセル", "閉じる");
  int calls = 0;
  bool result = false;
  dialogs.ShowChoice("タイトル", "一行目\n二行目", [&](bool yes) { ++calls, result = yes; });
  EXPECT_EQ(dialogs.ToJson()[0]["labels"], nlohmann::json::array({"OK", "キャンセル"}));
  canvas.renderer().Draw(world);
  ScreenLayout layout = canvas.renderer().Layout(world);
  dialogs.Draw(canvas.renderer(), layout);
  // The card is centred; its confirming button is on the right of the bottom row.
  float y = 0;
  for (float probe = 960; probe > 480 && y == 0; probe -= 2) {
    dialogs.PointerDown({370, probe});
    dialogs.PointerUp({100, probe});  // released elsewhere: nothing
    if (calls) break;
    dialogs.PointerDown({370, probe});
    dialogs.PointerUp({370, probe});
    if (calls) y = probe;
  }
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(result);
  EXPECT_GT(y, 480);
  EXPECT_TRUE(dialogs.empty());
}

TEST(DrawnDialogs, ACallbackMayOpenTheNextDialog) {
  DrawnDialogs dialogs(nullptr);
  bool second = false;
  dialogs.ShowMessage("first", [&](bool) { dialogs.ShowMessage("second", [&](bool) { second = true; }); });
  EXPECT_TRUE(dialogs.AnswerOldest(true));
  EXPECT_EQ(dialogs.count(), 1u);
  EXPECT_TRUE(dialogs.AnswerTop(true));
  EXPECT_TRUE(second);
}

}  // namespace
}  // namespace pelluvia
