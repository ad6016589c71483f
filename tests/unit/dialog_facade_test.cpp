// The dialog facade: the normal labels set before every dialog, the dialog kinds with and without
// a title, results passed through, and the log line written after the dialog is shown.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/Define.h"
#include "app/Dialog.h"
#include "platform/Engine.h"
#include "platform/headless/HeadlessDialogs.h"
#include "support/LogCapture.h"

namespace pelluvia {
namespace {

// Keeps the dialog events and the log lines in the one order they happened.
struct Recorder : IEventSink {
  std::vector<std::string> order;
  // Keeps the event's name and drops its data; what the dialog shows is read from HeadlessDialogs
  // instead.
  void Emit(const std::string& event, nlohmann::json) override { order.push_back(event); }
};

struct DialogFacade : ::testing::TestWithParam<SystemLanguage> {
  // The order of members matters: dialogs points to events, and world points to dialogs. The log
  // capture comes last and is therefore destroyed first, while the recorder its callback writes to
  // still exists.
  Recorder events;
  HeadlessDialogs dialogs{&events};
  World world{[this] {
    Services s;
    s.dialogs = &dialogs;
    return s;
  }()};
  testing::LogCapture log;
  DialogFacade() {
    Define::UseLanguage(GetParam());
    // The prefix tells log lines from dialog events in the shared list.
    log.OnLine([this](const std::string& line) { events.order.push_back("log " + line); });
  }
  // The chosen language is global and would otherwise carry over into the next test.
  ~DialogFacade() override { Define::UseLanguage(SystemLanguage::Japanese); }
  bool ja() const { return GetParam() == SystemLanguage::Japanese; }
};

TEST_P(DialogFacade, EachOperationShowsItsKindWithTheNormalLabelsThenLogs) {
  int results = 0;
  bool last = false;
  auto keep = [&](bool r) { ++results, last = r; };
  struct Case {
    // Showing is deferred so that the loop can set the review labels and clear the record first.
    std::function<void()> show;
    std::string kind, title, text, logLine;
  };
  // A dialog without a title passes its one string as the text. The log line also varies: the
  // normal dialog logs title and body, the titled choice only its title.
  const std::vector<Case> cases = {
      {[&] { Dialog::ShowTitleDialog(world, "保存しました"); }, "message", "", "保存しました", "ダイアログ: 保存しました"},
      {[&] { Dialog::ShowNormalDialog(world, "題", "本文"); }, "message", "題", "本文", "ダイアログ: 題 本文"},
      {[&] { Dialog::ShowSelectDialog(world, "消しますか", keep); }, "choice", "", "消しますか", "ダイアログ: 消しますか"},
      {[&] { Dialog::ShowSelectDialog(world, "題", "本文", keep); }, "choice", "題", "本文", "ダイアログ: 題"},
  };
  const std::vector<std::string> choiceLabels = {"OK", ja() ? "キャンセル" : "Cancel"};
  const std::vector<std::string> messageLabels = {ja() ? "閉じる" : "Close"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logLine);
    // Without this, a facade call that forgot to set the normal labels could still pass on labels
    // left by the previous case.
    Dialog::SetReviewLabels(world);  // the review prompt's labels were the last ones set
    events.order.clear();
    c.show();
    EXPECT_EQ(events.order, (std::vector<std::string>{"dialog", "log " + c.logLine}));
    // Stops before front() is called on an empty list.
    ASSERT_EQ(dialogs.open().size(), 1u);
    const nlohmann::json shown = dialogs.open().front().ToJson();
    EXPECT_EQ(shown["kind"], c.kind);
    EXPECT_EQ(shown["title"], c.title);
    EXPECT_EQ(shown["text"], c.text);
    EXPECT_EQ(shown["labels"], nlohmann::json(c.kind == "choice" ? choiceLabels : messageLabels));
    // Closes the dialog so that the next case again finds exactly one open, and runs the callback
    // of the two choice kinds, giving the two results counted below.
    dialogs.AnswerOldest(true);
  }
  EXPECT_EQ(results, 2) << "only the choice dialogs report to the caller";
}

TEST_P(DialogFacade, ChoiceResultsArriveUnchangedOncePerDialogInAnyOrder) {
  std::vector<std::string> got;
  Dialog::ShowSelectDialog(world, "first", [&](bool r) { got.push_back(std::string("first ") + (r ? "yes" : "no")); });
  Dialog::ShowSelectDialog(world, "second", "body", [&](bool r) { got.push_back(std::string("second ") + (r ? "yes" : "no")); });
  Dialog::ShowTitleDialog(world, "third");
  EXPECT_TRUE(got.empty()) << "nothing is answered when shown";
  ASSERT_EQ(dialogs.open().size(), 3u);
  // Answers go to the oldest dialog first: false to "first", true to "second", and the third
  // closes the message, which has no callback. A fourth answer finds nothing open and returns
  // false.
  dialogs.AnswerOldest(false);
  dialogs.AnswerOldest(true);
  dialogs.AnswerOldest(false);
  EXPECT_FALSE(dialogs.AnswerOldest(true));
  EXPECT_EQ(got, (std::vector<std::string>{"first no", "second yes"}));
}

// Runs every TEST_P above once per language; the lambda supplies the suffix of the test name,
// which must be unique.
INSTANTIATE_TEST_SUITE_P(BothLanguages, DialogFacade,
                         ::testing::Values(SystemLanguage::Japanese, SystemLanguage::English),
                         [](const auto& info) { return info.param == SystemLanguage::Japanese ? "ja" : "en"; });

}  // namespace
}  // namespace pelluvia
