// Server notices: the fetch, the reply check, the choice of the first unseen notice, the seen
// flags, the dialog's layout, its picture download and its buttons, against a fake server.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>

#include "online/ServerNotice.h"
#include "online/ServerNoticeDialog.h"
#include "online_world.h"

namespace pelluvia::test {
namespace {

// Reads the file in binary mode, so the bytes of a PNG reach the fake server unaltered. A path
// that cannot be opened gives an empty string, which the picture test asserts against before it
// uses the result.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Shared ground for the tests below. Each one sets the server's reply (or another server root)
// before Start(), runs Check(), then looks at the dialogs left in the world. Seen flags are kept
// between checks within one test, so calling Check() again moves on to the next notice.
class ServerNoticeTest : public OnlineWorld {
 protected:
  // Runs one check to its end; the result, or nullopt when the callback never came.
  std::optional<bool> Check() {
    // Three outcomes stay apart: true, false, and no callback at all. Comparing with false
    // therefore also fails when the callback never came, since an empty optional does not equal
    // false.
    std::optional<bool> result;
    ServerNotice::Instance(*world).CheckServerNotice([&result](bool shown) { result = shown; });
    RunUntil([&] { return result.has_value(); });
    Frames(2);
    return result;
  }
  // The tests run a frame between OnButtonClick and the next count, and a dialog that was never
  // closed is still found here.
  std::vector<ServerNoticeDialog*> OpenDialogs() { return world->FindObjectsOfType<ServerNoticeDialog>(); }
};

// One reply and what a single check must make of it. seenBefore holds bare ids, without the flag
// prefix. shownText and flagKey are read only when shown is true, so the other rows leave them
// blank.
struct ChoiceCase {
  const char* what;
  int status;
  std::string body;
  std::vector<std::string> seenBefore;
  bool shown;
  const char* shownText;    // text of the dialog opened, when one is
  const char* flagKey;      // seen flag set by the check, when one is
  bool errorLogged;         // the reply passed the check but did not map
};

class NoticeChoice : public ServerNoticeTest, public ::testing::WithParamInterface<ChoiceCase> {};

// For example, with kTwo and "a" seen before, serverNoticeResult_a is 1 at the start, so the check
// must open "second" and store serverNoticeResult_b as 1.
TEST_P(NoticeChoice, ShowsTheFirstUnseenNoticeOnce) {
  const ChoiceCase& c = GetParam();
  server.Set("/", {c.status, c.body});
  Start();
  for (auto& id : c.seenBefore) prefs->SetInt("serverNoticeResult_" + id, 1);

  EXPECT_EQ(Check(), std::optional<bool>(c.shown));
  auto open = OpenDialogs();
  // An assertion, not an expectation, because open[0] is read next.
  ASSERT_EQ(open.size(), c.shown ? 1u : 0u);
  if (c.shown) {
    const ServerNoticeDialog& d = *open[0];
    // The layout shows one of two text objects, so the text is taken from whichever is active.
    const Text& shownText = d.bodyTextOnly->gameObject().activeSelf() ? *d.bodyTextOnly : *d.bodyTextWithImage;
    EXPECT_EQ(shownText.text, c.shownText);
    EXPECT_EQ(StoredInt(c.flagKey), 1) << "the flag is saved when the dialog opens";
  }
  // Tells a reply refused early from one that passed the check and then failed to map: only the
  // latter may log a line containing "notice list".
  bool mappingError = false;
  for (auto& line : ErrorLines()) mappingError |= line.find("notice list") != std::string::npos;
  EXPECT_EQ(mappingError, c.errorLogged);
  // The request is the notice address: the root, then the default query.
  auto targets = server.Targets("/");
  ASSERT_EQ(targets.size(), 1u);
  EXPECT_EQ(targets[0], "/?appid=pelluvia&osname=android&version=5.0");
}

// Both pictures are empty strings, so these notices use the text-only layout and start no
// download. The order matters: "a" must be offered before "b".
const char* kTwo = R"([{"id":"a","text":"first","link_url":"https://example.org/a","image_url":""},
                       {"id":"b","text":"second","link_url":"https://example.org/b","image_url":""}])";

// The bad replies fall into two groups. The truncated body and the 500 and 404 replies must fail
// without a mapping error. "[oops]", a bare object, a numeric id and "{} }" must get as far as the
// mapping and log one. Among good records, a missing id is skipped while an empty id counts, and
// its flag is the bare prefix.
INSTANTIATE_TEST_SUITE_P(
    Replies, NoticeChoice,
    ::testing::Values(
        ChoiceCase{"empty list", 200, "[]", {}, false, "", "", false},
        ChoiceCase{"blank around a list", 200, " \n [{\"id\":\"a\",\"text\":\"hi\",\"image_url\":\"\"}] \n", {}, true, "hi",
                   "serverNoticeResult_a", false},
        ChoiceCase{"first unseen", 200, kTwo, {}, true, "first", "serverNoticeResult_a", false},
        ChoiceCase{"first seen, second shown", 200, kTwo, {"a"}, true, "second", "serverNoticeResult_b", false},
        ChoiceCase{"all seen", 200, kTwo, {"a", "b"}, false, "", "", false},
        ChoiceCase{"missing id skipped", 200, R"([{"text":"no id","image_url":""},{"id":"c","text":"c","image_url":""}])",
                   {}, true, "c", "serverNoticeResult_c", false},
        ChoiceCase{"empty id eligible", 200, R"([{"id":"","text":"bare","image_url":""}])", {}, true, "bare",
                   "serverNoticeResult_", false},
        ChoiceCase{"truncated body", 200, R"([{"id":"a","text":"first")", {}, false, "", "", false},
        ChoiceCase{"brackets but not json", 200, "[oops]", {}, false, "", "", true},
        ChoiceCase{"object instead of list", 200, R"({"id":"a","text":"x"})", {}, false, "", "", true},
        ChoiceCase{"number for a text", 200, R"([{"id":7,"text":"x"}])", {}, false, "", "", true},
        ChoiceCase{"trailing brace", 200, "{} }", {}, false, "", "", true},
        ChoiceCase{"server error", 500, kTwo, {}, false, "", "", false},
        ChoiceCase{"not found", 404, "nothing here", {}, false, "", "", false}));

// Seen flags are keyed by id, not by place in the list, so storing serverNoticeResult_a for the
// first record rules out the second as well.
TEST_F(ServerNoticeTest, DuplicateIdsAreShownOnlyOnce) {
  server.Set("/", {200, R"([{"id":"a","text":"one","image_url":""},{"id":"a","text":"again","image_url":""}])"});
  Start();
  EXPECT_EQ(Check(), true);
  ASSERT_EQ(OpenDialogs().size(), 1u);
  EXPECT_EQ(OpenDialogs()[0]->bodyTextOnly->text, "one");
  EXPECT_EQ(Check(), false) << "the second record has the same id, so it counts as seen";
  // Still the first dialog, which was not closed; the second check added none.
  EXPECT_EQ(OpenDialogs().size(), 1u);
}

// All the checks run in one world; it is the stored flags that make the second check pass over "a"
// and the third find nothing.
TEST_F(ServerNoticeTest, NextStartOffersTheNextNotice) {
  server.Set("/", {200, kTwo});
  Start();
  EXPECT_EQ(Check(), true);
  OpenDialogs()[0]->OnButtonClick("close");
  Frames(1);
  EXPECT_EQ(Check(), true);
  ASSERT_EQ(OpenDialogs().size(), 1u);
  EXPECT_EQ(OpenDialogs()[0]->data.id, "b");
  EXPECT_EQ(Check(), false);
}

TEST_F(ServerNoticeTest, DeadServerGivesFalse) {
  // Nothing is expected to listen on port 1 of the loopback address, so the connection fails. The
  // callback must still come, with false.
  Define::UseServerRoot("http://127.0.0.1:1/");
  Start();
  EXPECT_EQ(Check(), false);
  EXPECT_TRUE(OpenDialogs().empty());
}

TEST_F(ServerNoticeTest, TextOnlyNoticeHidesThePictureArea) {
  // In a raw string \n stays a backslash and an n, so it is the JSON parser that makes the line
  // break expected below.
  server.Set("/", {200, R"([{"id":"a","text":"line 1\nline 2","link_url":"https://example.org/","image_url":""}])"});
  Start();
  ASSERT_EQ(Check(), true);
  ServerNoticeDialog& d = *OpenDialogs()[0];
  EXPECT_TRUE(d.bodyTextOnly->gameObject().activeSelf());
  EXPECT_EQ(d.bodyTextOnly->text, "line 1\nline 2");
  EXPECT_FALSE(d.bodyTextWithImage->gameObject().activeSelf());
  EXPECT_FALSE(d.rawImage->gameObject().activeSelf());
  EXPECT_TRUE(server.Targets("/pic.png").empty());
}

// The counterpart of the test above: an empty image_url selects the text-only layout, but an
// absent one selects the layout with a picture, whose texture then stays null.
TEST_F(ServerNoticeTest, MissingPictureAddressIsLaidOutWithPictureAndNothingDownloaded) {
  server.Set("/", {200, R"([{"id":"a","text":"no picture key"}])"});
  Start();
  ASSERT_EQ(Check(), true);
  ServerNoticeDialog& d = *OpenDialogs()[0];
  EXPECT_TRUE(d.bodyTextWithImage->gameObject().activeSelf());
  EXPECT_EQ(d.bodyTextWithImage->text, "no picture key");
  EXPECT_FALSE(d.bodyTextOnly->gameObject().activeSelf());
  EXPECT_TRUE(d.rawImage->gameObject().activeSelf());
  // Gives a wrongly started download time to show itself before its absence is checked.
  Frames(30);
  EXPECT_EQ(d.rawImage->texture, nullptr);
  EXPECT_TRUE(server.Targets("/pic.png").empty());
}

TEST_F(ServerNoticeTest, PictureIsDownloadedAndDecoded) {
  std::string png = ReadFile(std::string(PELLUVIA_SOURCE_ASSET_DIR) + "/Sprites/food.png");
  ASSERT_FALSE(png.empty());
  server.Set("/pic.png", {200, png, "image/png"});
  // The picture's address is the fake server's own root with the file name added, so the download
  // is answered by the reply set above.
  server.Set("/", {200, R"([{"id":"p","text":"with picture","image_url":")" + server.Root() + R"(pic.png"}])"});
  Start();
  ASSERT_EQ(Check(), true);
  ServerNoticeDialog& d = *OpenDialogs()[0];
  // The dialog is open before its picture has arrived, so the test keeps running until a texture
  // is set. The assertion guards the reads below.
  ASSERT_TRUE(RunUntil([&] { return d.rawImage->texture != nullptr; }));
  EXPECT_GT(d.rawImage->texture->width, 0);
  // Four bytes a pixel with no padding: a 10 by 10 picture must hold 400 bytes. The cast comes
  // first so that the product is computed as size_t, not int.
  EXPECT_EQ(d.rawImage->texture->rgba.size(),
            static_cast<size_t>(d.rawImage->texture->width) * d.rawImage->texture->height * 4);
  EXPECT_TRUE(d.bodyTextWithImage->gameObject().activeSelf());
}

// Two ways to fail: notice x gets a body that is no picture in spite of its image/png type, and
// notice y names a path that was given no reply.
TEST_F(ServerNoticeTest, FailedOrUndecodablePictureLeavesTheTemplatePicture) {
  server.Set("/pic.png", {200, "<html>not a picture</html>", "image/png"});
  server.Set("/", {200, R"([{"id":"x","text":"a","image_url":")" + server.Root() + R"(pic.png"},
                            {"id":"y","text":"b","image_url":")" + server.Root() + R"(pic_missing.png"}])"});
  Start();
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(Check(), true);
    // The texture is null before the download as well as after a failed one. Waiting until the
    // server has seen the request, and then for 30 frames, keeps the check from passing too early.
    RunUntil([&] { return server.Targets(i == 0 ? "/pic.png" : "/pic_missing.png").size() == 1; });
    Frames(30);
    ServerNoticeDialog& d = *OpenDialogs()[0];
    EXPECT_EQ(d.rawImage->texture, nullptr);
    EXPECT_TRUE(d.rawImage->gameObject().activeSelf());
    EXPECT_TRUE(d.bodyTextWithImage->gameObject().activeSelf());
    // Without this the dialog for x would still be open in the second round, and OpenDialogs()[0]
    // might not be the one for y.
    d.OnButtonClick("close");
    Frames(1);
  }
}

TEST_F(ServerNoticeTest, OkOpensTheLinkAndAnyButtonCloses) {
  server.Set("/", {200, R"([{"id":"a","text":"a","link_url":"https://example.org/a","image_url":""},
                            {"id":"b","text":"b","link_url":"https://example.org/b","image_url":""},
                            {"id":"c","text":"c","link_url":"","image_url":""}])"});
  Start();
  ASSERT_EQ(Check(), true);
  OpenDialogs()[0]->OnButtonClick("ok");
  Frames(1);
  EXPECT_TRUE(OpenDialogs().empty());
  ASSERT_EQ(events.Of("open_url").size(), 1u);
  EXPECT_EQ(events.Of("open_url")[0]["url"], "https://example.org/a");

  ASSERT_EQ(Check(), true);
  OpenDialogs()[0]->OnButtonClick("close");
  Frames(1);
  EXPECT_TRUE(OpenDialogs().empty());
  // Events add up over the test, so a count still at 1 means that "close" opened no link.
  EXPECT_EQ(events.Of("open_url").size(), 1u);

  ASSERT_EQ(Check(), true);
  OpenDialogs()[0]->OnButtonClick("ok");  // an empty link: nothing to open
  Frames(1);
  EXPECT_TRUE(OpenDialogs().empty());
  EXPECT_EQ(events.Of("open_url").size(), 1u);
  EXPECT_EQ(Check(), false);
}

// The same address and a single object found together show that neither the scene load nor the
// later Instance call made a second service.
TEST_F(ServerNoticeTest, TheServiceSurvivesSceneLoads) {
  server.Set("/", {200, kTwo});
  Start();
  ServerNotice* before = &ServerNotice::Instance(*world);
  world->LoadScene("default");
  Frames(1);
  EXPECT_EQ(&ServerNotice::Instance(*world), before);
  EXPECT_EQ(world->FindObjectsOfType<ServerNotice>(true).size(), 1u);
}

}  // namespace
}  // namespace pelluvia::test
