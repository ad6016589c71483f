// The notice list and the ad-type record over real HTTP, read with the game's own client and parsers.
#include <gtest/gtest.h>

#include <vector>

#include "ServerTestSupport.h"
#include "rules/JsonRecords.h"
#include "rules/ReplyCheck.h"

namespace pelluvia::servertest {
namespace {

using NoticeTest = BackendTest;

// Gives the ids in reply order. A notice without an id shows as "<missing>", which keeps it apart
// from one published with an empty id. As the checks do not stop the test, a reply that does not
// parse gives an empty list and a recorded failure.
std::vector<std::string> NoticeIds(const http::Response& reply) {
  EXPECT_TRUE(IsJson(reply.error, reply.body)) << reply.status << " " << reply.body;
  auto list = ParseServerNoticeList(reply.body);
  EXPECT_TRUE(list.has_value()) << reply.body;
  std::vector<std::string> ids;
  if (list) {
    for (const auto& n : *list) ids.push_back(n.id.value_or("<missing>"));
  }
  return ids;
}

TEST_P(NoticeTest, OffersOnlyTheNoticesTargetedAtTheQueryInPublishingOrder) {
  // The target holds the extra publish arguments; with none, the notice is for everyone.
  struct Published {
    const char* id;
    std::vector<std::string> target;
  };
  const Published published[] = {
      {"all", {}},
      {"app-a", {"--appid", "a"}},
      {"app-b", {"--appid", "b"}},
      {"ios", {"--osname", "ios"}},
      {"v4", {"--version", "4.0"}},
      {"a-5.0", {"--appid", "a", "--version", "5.0"}},
  };
  for (const Published& p : published) {
    std::vector<std::string> args{"notice", "publish", "--id", p.id, "--text", std::string("text of ") + p.id};
    args.insert(args.end(), p.target.begin(), p.target.end());
    ASSERT_EQ(store().Admin(args).exitCode, 0);
  }
  auto server = store().Start();
  struct Case {
    std::string query;
    std::vector<std::string> ids;
  };
  // Every target a notice names has to match. In the third row "a-5.0" is left out, as its app
  // fits but version 4.0 does not, while "ios" and "v4" come for any app. A query that names
  // nothing gets only the untargeted notice.
  const Case cases[] = {
      {"?appid=a&osname=android&version=5.0", {"all", "app-a", "a-5.0"}},
      {"?appid=b&osname=android&version=5.0", {"all", "app-b"}},
      {"?appid=a&osname=ios&version=4.0", {"all", "app-a", "ios", "v4"}},
      {"?appid=c&osname=android&version=5.0", {"all"}},
      {"", {"all"}},
  };
  // The query goes straight after the root address, which is where the notice list is served.
  for (const Case& c : cases) EXPECT_EQ(NoticeIds(Get(server->root() + c.query)), c.ids) << c.query;
}

TEST_P(NoticeTest, SendsEveryFieldAsPublished) {
  ASSERT_EQ(store().Admin({"notice", "publish", "--id", "n1", "--text", "お知らせ\n二行目", "--link-url",
                           "https://example.org/a?b=c", "--image-url", "https://example.org/p.png"})
                .exitCode,
            0);
  // An empty id is accepted and has to come back as an empty string.
  ASSERT_EQ(store().Admin({"notice", "publish", "--id", "", "--text", "no picture"}).exitCode, 0);
  auto server = store().Start();
  const http::Response reply = Get(server->root() + kDefaultQuery);
  ASSERT_TRUE(IsJson(reply.error, reply.body));
  auto list = ParseServerNoticeList(reply.body);
  ASSERT_TRUE(list && list->size() == 2) << reply.body;
  // The id is an optional, and an absent one does not equal a string, so this also shows that the
  // key was sent.
  EXPECT_EQ((*list)[0].id, "n1");
  EXPECT_EQ((*list)[0].text, "お知らせ\n二行目");
  EXPECT_EQ((*list)[0].link_url, "https://example.org/a?b=c");
  EXPECT_EQ((*list)[0].image_url, "https://example.org/p.png");
  // A notice without a picture says so with an empty image_url, never by leaving the key out.
  EXPECT_EQ((*list)[1].id, "");
  EXPECT_EQ((*list)[1].image_url, "");
  EXPECT_EQ((*list)[1].link_url, "");
}

TEST_P(NoticeTest, PublishingAndWithdrawingReachARunningServer) {
  auto server = store().Start();
  const std::string url = server->root() + kDefaultQuery;
  // Compared as raw text: with nothing to offer, the reply is still a JSON list and not an empty
  // body.
  EXPECT_EQ(Get(url).body, "[]");
  ASSERT_EQ(store().Admin({"notice", "publish", "--id", "later", "--text", "t"}).exitCode, 0);
  EXPECT_TRUE(Eventually([&] { return NoticeIds(Get(url)) == std::vector<std::string>{"later"}; }));
  const CommandResult listed = store().Admin({"notice", "list"});
  // The store's own number, which withdraw takes, is separate from the published id "later".
  ASSERT_NE(listed.out.find("\"seq\":1"), std::string::npos) << listed.out;
  ASSERT_EQ(store().Admin({"notice", "withdraw", "1"}).exitCode, 0);
  EXPECT_TRUE(Eventually([&] { return Get(url).body == "[]"; }));
  EXPECT_NE(store().Admin({"notice", "withdraw", "1"}).exitCode, 0);
}

TEST_P(NoticeTest, AdTypeRecordPerAppWithTheDefaultForOthers) {
  auto server = store().Start();
  const std::string urlA = server->root() + "adType_index?appid=a&osname=android&version=5.0";
  const std::string urlB = server->root() + "adType_index?appid=b&osname=android&version=5.0";
  // A record that does not parse comes back with "<unmapped>" in its first field, so it shows up
  // in a failed comparison.
  auto record = [](const http::Response& reply) {
    EXPECT_TRUE(IsJson(reply.error, reply.body)) << reply.body;
    return ParseAdTypeData(reply.body).value_or(AdTypeData{"<unmapped>"});
  };
  // Nothing has been set for app a yet, so these are the defaults.
  EXPECT_EQ(record(Get(urlA)).dialogad_type, "imobile");
  EXPECT_EQ(record(Get(urlA)).banner_type, "max");
  // An empty value is a setting of its own, not the same as leaving the option out: dialogad_type
  // becomes empty, while inst_type, not named here, keeps its default "max" below.
  ASSERT_EQ(store().Admin({"adtype", "set", "--appid", "a", "--dialogad-type", "", "--nativead-type", "none"}).exitCode,
            0);
  EXPECT_TRUE(Eventually([&] { return record(Get(urlA)).dialogad_type.empty(); }));
  // Set by the same command as the field just waited for, so it is expected without another wait.
  EXPECT_EQ(record(Get(urlA)).nativead_type, "none");
  EXPECT_EQ(record(Get(urlA)).inst_type, "max");
  // App b still gets the default, so the change was stored for app a only.
  EXPECT_EQ(record(Get(urlB)).dialogad_type, "imobile");
}

PELLUVIA_ON_EVERY_BACKEND(NoticeTest);

}  // namespace
}  // namespace pelluvia::servertest
