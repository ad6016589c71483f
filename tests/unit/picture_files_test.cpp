// The files of a shared picture: PNG encoding, replacing a file whole, copies that never replace
// an earlier picture, their dated names, and where the Pictures folder is.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/FileWrite.h"
#include "platform/PngEncode.h"
#include "platform/desktop/DesktopShare.h"
#include "platform/desktop/PicturesFolder.h"
#include "support/Picture.h"
#include "support/ScratchDir.h"

namespace pelluvia {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::ScratchDir;
using testing::WriteFile;

// Checks the file side of a shared picture on real files, with a ScratchDir for each test that
// writes. The copy, write and encode functions answer with a string that is empty on success, so
// comparing with "" asks whether they worked. For PicturesFolderFrom an empty string means instead
// that no folder was found.
TEST(PicturesFolder, TheXdgUserDirsLineOrTheHomeFoldersPictures) {
  ScratchDir dir;
  const struct {
    const char* file;
    const char* folder;
  } cases[] = {
      {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/home/ada/Bilder"},
      {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"/srv/photos/\"\n",
       "/srv/photos"},
      {"XDG_PICTURES_DIR=\"$HOME/\"\n", ""},   // turned off: the home folder itself
      {"XDG_PICTURES_DIR=\"relative\"\n", ""},  // not a form the file is written in
      {"XDG_PICTURES_DIR=$HOME/Pics\n", ""},   // unquoted
      {"XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/B\"\n", "/home/ada/B"},
      {"", ""},
  };
  // The same file is rewritten for each row. $HOME becomes the folder passed in, a slash at the
  // end is dropped, and the last of two lines wins.
  for (auto c : cases) {
    WriteFile(dir / "user-dirs.dirs", c.file);
    EXPECT_EQ(PicturesFolderFrom(dir / "user-dirs.dirs", "/home/ada"), c.folder) << c.file;
  }
  // A missing file gives the same answer as one without the line.
  EXPECT_EQ(PicturesFolderFrom(dir / "missing", "/home/ada"), "");
}

TEST(PictureFiles, ACopyNeverReplacesAnEarlierPicture) {
  ScratchDir dir;
  WriteFile(dir / "shot.png", "first");
  std::string a, b, c;
  // The target folder does not exist yet; the copy makes it.
  ASSERT_EQ(CopyToNewFile(dir / "shot.png", dir / "Pictures/sub", "pelluvia-2024-01-01-000000", ".png", a), "");
  // The source changes between copies, so the contents show which picture a copy holds: had the
  // second replaced the first, a would read "second".
  WriteFile(dir / "shot.png", "second");
  ASSERT_EQ(CopyToNewFile(dir / "shot.png", dir / "Pictures/sub", "pelluvia-2024-01-01-000000", ".png", b), "");
  ASSERT_EQ(CopyToNewFile(dir / "shot.png", dir / "Pictures/sub", "pelluvia-2024-01-01-000000", ".png", c), "");
  EXPECT_EQ(fs::path(a).filename(), "pelluvia-2024-01-01-000000.png");
  EXPECT_EQ(fs::path(b).filename(), "pelluvia-2024-01-01-000000-2.png");
  EXPECT_EQ(fs::path(c).filename(), "pelluvia-2024-01-01-000000-3.png");
  EXPECT_EQ(ReadFile(a), "first");
  EXPECT_EQ(ReadFile(b), "second");
  // A failed copy must leave the output path untouched, so a caller never gets the name of a file
  // that was not made.
  std::string none;
  EXPECT_NE(CopyToNewFile(dir / "gone.png", dir / "Pictures", "x", ".png", none), "");
  EXPECT_TRUE(none.empty());
}

TEST(PictureFiles, AReplacedFileIsWholeOldOrNewAndAFailureLeavesNothingBehind) {
  ScratchDir dir;
  const std::string path = dir / "screenShotNormal.png";
  ASSERT_EQ(WriteFileReplacing(path, {'o', 'l', 'd'}), "");
  ASSERT_EQ(WriteFileReplacing(path, {'n', 'e', 'w', '!'}), "");
  EXPECT_EQ(ReadFile(path), "new!");
  // Unlike the copy, this write does not make missing folders.
  EXPECT_NE(WriteFileReplacing(dir / "no/such/folder/x.png", {'x'}), "");
  fs::create_directories(dir / "taken.png");  // a folder where the file would go
  EXPECT_NE(WriteFileReplacing(dir / "taken.png", {'x'}), "");
  // The folder taken.png is not a regular file, so the one counted is screenShotNormal.png; a
  // leftover from either failed write would make it 2.
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(dir.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1u) << "no temporary file is left";
}

TEST(PictureFiles, APngHoldsTheFramesPixelsAsRgb) {
  ScratchDir dir;
  FramePixels f;
  f.width = 3;
  f.height = 2;
  // Rows run from the top, three pixels each: red, green, blue, then 0x102030, white, black.
  f.xrgb = {0xFF0000, 0x00FF00, 0x0000FF, 0x102030, 0xFFFFFF, 0x000000};
  std::vector<unsigned char> png;
  ASSERT_EQ(EncodePng(f, png), "");
  ASSERT_EQ(WriteFileReplacing(dir / "p.png", png), "");
  ::Picture p(dir / "p.png");
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(p.width(), 3);
  EXPECT_EQ(p.height(), 2);
  // The region is left, top, right, bottom as fractions: 0 to 0.34 across and 0 to 0.5 down picks
  // the first pixel of the top row.
  EXPECT_NEAR(p.Mean({0, 0, 0.34, 0.5}).r, 255, 0.01);
  EXPECT_NEAR(p.Mean({0.34, 0, 0.67, 0.5}).g, 255, 0.01);
  EXPECT_NEAR(p.Mean({0.67, 0, 1, 0.5}).b, 255, 0.01);
  // Three different channel values, so a swap of red and blue would show.
  const Rgb dark = p.Mean({0, 0.5, 0.34, 1});
  EXPECT_NEAR(dark.r, 0x10, 0.01);
  EXPECT_NEAR(dark.g, 0x20, 0.01);
  EXPECT_NEAR(dark.b, 0x30, 0.01);
  FramePixels empty;
  EXPECT_NE(EncodePng(empty, png), "");
}

TEST(PictureFiles, TheCopysNameIsTheLocalTimeOfTheShare) {
  const int64_t may1 = 1714521600LL * 1000000;  // 2024-05-01T00:00:00Z
  EXPECT_EQ(DesktopShare::NameAt(may1, 0), "pelluvia-2024-05-01-000000");
  // 3723.5 s is 1 h 2 min 3.5 s; nine hours of offset make it 10:02:03, with the half second
  // dropped.
  EXPECT_EQ(DesktopShare::NameAt(may1 + 3723500000LL, 9 * 3600), "pelluvia-2024-05-01-100203");
  // A negative offset carries the date back over midnight into the previous month.
  EXPECT_EQ(DesktopShare::NameAt(may1, -4 * 3600), "pelluvia-2024-04-30-200000");
}

}  // namespace
}  // namespace pelluvia
