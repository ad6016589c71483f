// The picture button in the headless game: the frame is captured without the buttons, written to
// the data folder, copied into the Pictures folder under a new name, and shared with the text
// naming the creature; a rectangle capture; and what the player is told when a write fails.
#include <filesystem>
#include <fstream>

#include "scene/game_fixture.h"
#include "platform/Toasts.h"
#include "services/ScreenShot.h"
#include "support/LogCapture.h"
#include "support/Picture.h"
#include "support/ScratchDir.h"

namespace pelluvia::test {
namespace {

namespace fs = std::filesystem;

// A Region is left, top, right and bottom as fractions of the picture, so at 540 by 960 this band
// runs from about row 787 to row 864.
const Region kButtonRow{0.02, 0.82, 0.98, 0.9};
const Region kWater{0.05, 0.2, 0.95, 0.75};

class PictureShare : public GameFixture {
 protected:
  // A first launch, settled, in the light mode given.
  void Settle(int lightMode) {
    // The mode is written before the frames that lead to the first launch's two questions, and the
    // closing run lets the scene settle before a picture is taken.
    Start();
    Run("pref int LIGHT_TYPE " + std::to_string(lightMode) + "\nframes 30\nanswer yes\nanswer yes\nrun 2");
  }
  // Presses the picture button and runs until the state machine is back to normal.
  nlohmann::json Share() {
    // The events of earlier shares stay in the list, so the count from before the press is what
    // tells a new share from an old one.
    const size_t shares = EventsOf("share").size();
    Run("press picture");
    // One frame at a time, so the loop stops on the first frame that is back to normal; after 120
    // frames it gives up and the next check reports the state it stuck in.
    for (int i = 0; i < 120 && States().back() != "NORMAL"; ++i) Run("frames 1");
    EXPECT_EQ(States().back(), "NORMAL");
    Run("frames 3");  // the copy, then the toast, then the viewer, each on a frame of its own
    auto all = EventsOf("share");
    // A default json is null, which is how a test sees that the press led to no share.
    return all.size() > shares ? all.back() : nlohmann::json();
  }
  std::string Normal() const { return (dir_ / "screenShotNormal.png").string(); }
  static std::string Bytes(const std::string& path) { return testing::ReadFile(path); }
};

TEST_F(PictureShare, TheSharedPictureIsTheTankAtTheCanvasSizeWithoutTheButtons) {
  Settle(4);  // off: nothing moves with the creature between the two pictures
  const nlohmann::json share = Share();
  ASSERT_TRUE(share.is_object());
  EXPECT_EQ(share["path"], Normal());
  EXPECT_EQ(share["link"], "");
  const std::string shown = (dir_ / "with_buttons.png").string();
  // Taken after the share, when the buttons are back, so the two pictures should differ in the
  // button row and hardly at all in the status plate.
  Run("shot " + shown);

  ::Picture shared(Normal()), onScreen(shown);
  ASSERT_TRUE(shared.ok() && onScreen.ok());
  EXPECT_EQ(shared.width(), 540);
  EXPECT_EQ(shared.height(), 960);
  EXPECT_GT(onScreen.ShareDifferent(shared, kButtonRow, 60), 0.05) << "the buttons are not in the shared picture";
  EXPECT_LT(onScreen.ShareDifferent(shared, {0.02, 0.01, 0.98, 0.11}, 60), 0.02) << "the status plate is";
  EXPECT_NE(game->world().Find("buttons"), nullptr) << "the buttons are back after the share";
}

TEST_F(PictureShare, AMessageOnScreenIsNotInTheSharedPicture) {
  Settle(4);
  const std::string plain = (dir_ / "plain.png").string();
  // The plain picture comes before the message is posted, so any trace of the message in the
  // shared one counts as a difference.
  Run("shot " + plain);
  game->world().services().toasts->Post("A message over the tank", 30);
  Run("frames 30");
  ASSERT_TRUE(Share().is_object());
  ::Picture shared(Normal()), before(plain);
  ASSERT_TRUE(shared.ok() && before.ok());
  // About rows 730 to 768 of 960. The toast scene test finds a toast changing more than 0.3 of
  // this same band, so a bound of 0.05 tells a picture with the toast from one without.
  const Region toastBand{0.2, 0.76, 0.8, 0.80};
  EXPECT_LT(shared.ShareDifferent(before, toastBand, 60), 0.05) << "the toast is in the picture";
}

TEST_F(PictureShare, TheShareTextNamesTheCreatureAndAnUnnamedOneLeavesNothingInItsPlace) {
  Settle(0);
  game->prefs().SetString("playerName", "Yura");
  nlohmann::json share = Share();
  const std::string url = Define::Instance().SHARE_URL_TEXT;
  EXPECT_EQ(share["text"], "See my Yura\n" + url);
  ASSERT_FALSE(EventsOf("clipboard").empty());
  EXPECT_EQ(EventsOf("clipboard").back()["text"], "See my Yura\n" + url);
  game->prefs().SetString("playerName", "");
  Run("run 1");
  share = Share();
  // Only the name drops out: the space after "my" stays in front of the line break.
  EXPECT_EQ(share["text"], "See my \n" + url);
}

TEST_F(PictureShare, ASecondShareReplacesTheDataFolderPictureAndKeepsTheFirstCopyInPictures) {
  Settle(0);
  const nlohmann::json first = Share();
  const std::string firstCopy = first["saved"];
  ASSERT_FALSE(firstCopy.empty());
  EXPECT_EQ(fs::path(firstCopy).parent_path(), dir_ / "Pictures");
  // rfind from position 0 can match only at the very start, so this is a prefix test; the rest of
  // the name is left open.
  EXPECT_EQ(fs::path(firstCopy).filename().string().rfind("pelluvia-2024-01-01-", 0), 0u) << firstCopy;
  // Read before the second share, so the later comparison still has the first picture's pixels
  // whatever happens to the file.
  const std::string firstBytes = Bytes(firstCopy);
  EXPECT_EQ(firstBytes, Bytes(Normal()));
  ASSERT_FALSE(EventsOf("open_file").empty());
  EXPECT_EQ(EventsOf("open_file").back()["path"], firstCopy) << "the copy opens in the viewer";
  ASSERT_FALSE(EventsOf("toast").empty());
  EXPECT_NE(EventsOf("toast").back()["text"].get<std::string>().find(firstCopy), std::string::npos)
      << "the toast says where the picture went";

  // The next light mode, from the menu's light row.
  Run("press menu\nrun 1");
  GameObject* row = game->world().Find("light");
  ASSERT_NE(row, nullptr);
  row->GetComponent<Button>()->Click();
  // Settle began in mode 0, and one click on the row brings the label to Light:2.
  EXPECT_EQ(Dump()["texts"].value("light_label", ""), "Light:2");
  Run("press menu_close\nrun 1");
  const nlohmann::json second = Share();
  const std::string secondCopy = second["saved"];
  ASSERT_FALSE(secondCopy.empty());
  EXPECT_NE(secondCopy, firstCopy) << "an earlier picture keeps its name";
  EXPECT_EQ(Bytes(firstCopy), firstBytes) << "and its pixels";
  EXPECT_EQ(Bytes(Normal()), Bytes(secondCopy)) << "the data folder's picture is the new one";
  EXPECT_NE(Bytes(Normal()), firstBytes);
  EXPECT_EQ(second["path"], Normal());
  ::Picture a(firstCopy), b(secondCopy);
  // The files would differ in their bytes after the smallest movement too, so the light itself is
  // judged by how much of the water changed.
  EXPECT_GT(b.ShareDifferent(a, kWater, 40), 0.2) << "two light modes, two different pictures";
}

TEST_F(PictureShare, ARectangleOfTheScreenIsCutToWholePixelsTowardZero) {
  Settle(4);
  testing::LogCapture log;
  // A start value that is no path: if the callback does not run within the three frames, the
  // comparison fails on "none".
  std::string got = "none";
  // The last two numbers are width and height. 100.9 by 50.99 must come out as 100 by 50, where
  // rounding to nearest would give 101 by 51.
  ScreenShot::Instance(game->world()).TakeRect({10, 20, 100.9f, 50.99f}, [&](const std::string& p) { got = p; });
  Run("frames 3");
  EXPECT_EQ(got, (dir_ / "screenShotRect.png").string());
  ::Picture rect(got);
  ASSERT_TRUE(rect.ok());
  EXPECT_EQ(rect.width(), 100);
  EXPECT_EQ(rect.height(), 50);
  EXPECT_TRUE(log.Contains("path:" + got));
  EXPECT_TRUE(EventsOf("share").empty()) << "a rectangle is not shared";
}

TEST_F(PictureShare, APictureThatCannotBeWrittenIsToldAndNotShared) {
  Settle(0);
  // A directory under the picture's own name makes the write fail without depending on the
  // permissions of the user running the test.
  fs::create_directories(Normal());  // where the picture goes, something that cannot be replaced by it
  const nlohmann::json share = Share();
  EXPECT_TRUE(share.is_null()) << "no share of a missing or older picture";
  ASSERT_FALSE(EventsOf("toast").empty());
  EXPECT_EQ(EventsOf("toast").back()["text"], "The picture could not be saved");
  EXPECT_TRUE(game->world().Find("buttons")) << "the buttons are back";
  // The dot at the end of the searched name matters: the directory made above is called
  // screenShotNormal.png and must not count, while a name with a further suffix does.
  for (const auto& e : fs::directory_iterator(dir_))
    EXPECT_EQ(e.path().filename().string().find("screenShotNormal.png."), std::string::npos)
        << "no temporary file left behind: " << e.path();
}

TEST_F(PictureShare, APicturesFolderThatCannotBeMadeStillCopiesTheTextAndSaysSo) {
  Settle(0);
  // The stream is a temporary, closed at the end of this statement, so the file is on disk before
  // the share tries to make a folder there.
  std::ofstream(dir_ / "Pictures") << "a file where the folder would be";
  const nlohmann::json share = Share();
  ASSERT_TRUE(share.is_object());
  // The share still goes out with its text, and an empty "saved" tells that there is no copy, so
  // no viewer opens.
  EXPECT_EQ(share["saved"], "");
  EXPECT_FALSE(EventsOf("clipboard").empty());
  EXPECT_TRUE(EventsOf("open_file").empty());
  EXPECT_NE(EventsOf("toast").back()["text"].get<std::string>().find("Could not save the picture to"), std::string::npos);
}

TEST_F(PictureShare, InJapaneseTheNoticeIsJapanese) {
  GameOptions o;
  o.language = SystemLanguage::Japanese;
  // Settle would start the game with the default options, so the launch is written out here with
  // the language set.
  Start(o);
  Run("frames 30\nanswer yes\nanswer yes\nrun 1");
  const nlohmann::json share = Share();
  ASSERT_TRUE(share.is_object());
  const std::string toast = EventsOf("toast").back()["text"];
  EXPECT_NE(toast.find("に保存しました。紹介文をコピーしました。"), std::string::npos) << toast;
  EXPECT_EQ(share["text"].get<std::string>().rfind("うちの", 0), 0u);
}

}  // namespace
}  // namespace pelluvia::test
