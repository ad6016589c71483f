// House ads over real HTTP: published by the operator, listed per app and platform for the game's
// ad layer, and shown as the other-apps page when no other-apps address is configured.
#include <gtest/gtest.h>
#include <httplib.h>

#include <vector>

#include "ServerTestSupport.h"
#include "rules/JsonRecords.h"
#include "rules/ReplyCheck.h"

namespace pelluvia::servertest {
namespace {

using HouseAdTest = BackendTest;

// Gives the ids in the order the reply lists them. The checks are EXPECT, since ASSERT cannot be
// used in a function that returns a value; a reply that does not parse is recorded as a failure
// and gives an empty list. Inside Eventually that holds for each attempt, so one bad reply fails
// the test even if a later one matches.
std::vector<std::string> AdIds(const http::Response& reply) {
  EXPECT_TRUE(IsJson(reply.error, reply.body)) << reply.status << " " << reply.body;
  auto list = ParseHouseAdList(reply.body);
  EXPECT_TRUE(list.has_value()) << reply.body;
  std::vector<std::string> ids;
  if (list)
    for (const auto& a : *list) ids.push_back(a.id);
  return ids;
}

TEST_P(HouseAdTest, ListedPerAppAndPlatformInPublishingOrderUntilWithdrawn) {
  // All three are published before the server starts, so the first requests need no waiting. This
  // one names neither app nor platform and so belongs in each list.
  ASSERT_EQ(store().Admin({"housead", "publish", "--id", "all", "--title", "Tide Pool", "--text", "Our new game\nfree",
                           "--link-url", "https://example.org/tide", "--image-url", "https://example.org/tide.png"})
                .exitCode,
            0);
  ASSERT_EQ(store().Admin({"housead", "publish", "--id", "ios", "--title", "t", "--osname", "ios"}).exitCode, 0);
  ASSERT_EQ(store().Admin({"housead", "publish", "--id", "other-app", "--title", "t", "--appid", "other"}).exitCode, 0);
  auto server = store().Start();
  const std::string url = server->root() + "houseAds_index" + kDefaultQuery;
  // The default query must match neither osname "ios" nor appid "other", or more than "all" would
  // come back.
  EXPECT_EQ(AdIds(Get(url)), std::vector<std::string>{"all"});
  // A target left out does not restrict: "ios" names no app and is listed for appid=other as well.
  EXPECT_EQ(AdIds(Get(server->root() + "houseAds_index?appid=other&osname=ios")),
            (std::vector<std::string>{"all", "ios", "other-app"}));

  auto list = ParseHouseAdList(Get(url).body);
  // Guards the (*list)[0] reads below against a missing or empty list.
  ASSERT_TRUE(list && list->size() == 1);
  EXPECT_EQ((*list)[0].title, "Tide Pool");
  EXPECT_EQ((*list)[0].text, "Our new game\nfree");
  EXPECT_EQ((*list)[0].link_url, "https://example.org/tide");
  EXPECT_EQ((*list)[0].image_url, "https://example.org/tide.png");

  ASSERT_EQ(store().Admin({"housead", "publish", "--id", "later", "--title", "t"}).exitCode, 0);
  // Published while the server runs, so the change may take a moment to show; the new ad goes
  // after the older one.
  EXPECT_TRUE(Eventually([&] { return AdIds(Get(url)) == std::vector<std::string>{"all", "later"}; }));
  const CommandResult listed = store().Admin({"housead", "list"});
  ASSERT_NE(listed.out.find("\"id\":\"all\""), std::string::npos) << listed.out;
  // Withdrawing goes by number, not by id: "all" was published first and is 1.
  ASSERT_EQ(store().Admin({"housead", "withdraw", "1"}).exitCode, 0);
  EXPECT_TRUE(Eventually([&] { return AdIds(Get(url)) == std::vector<std::string>{"later"}; }));
  // The number is not a position in the list: if it were, 1 would now mean "ios" and the command
  // would succeed.
  EXPECT_NE(store().Admin({"housead", "withdraw", "1"}).exitCode, 0) << "already withdrawn";
}

TEST_P(HouseAdTest, PublishingRefusesWhatTheGameCouldNotShowOrOpen) {
  // Each row breaks one rule and is otherwise acceptable. The loop prints args[3], the title, so a
  // row needs at least four entries.
  const std::vector<std::string> refused[] = {
      {"--id", "a", "--title", ""},
      {"--id", "a", "--title", "t", "--link-url", "javascript:alert(1)"},
      {"--id", "a", "--title", "t", "--link-url", "file:///etc/passwd"},
      {"--id", "a", "--title", "t", "--image-url", "/local/picture.png"},
      {"--id", "a", "--title", std::string(121, 't')},
  };
  for (const auto& args : refused) {
    std::vector<std::string> command{"housead", "publish"};
    command.insert(command.end(), args.begin(), args.end());
    EXPECT_EQ(store().Admin(command).exitCode, 2) << args[3];
  }
  // The exit code alone would not show that nothing was stored; an empty store lists as no output
  // at all.
  EXPECT_EQ(store().Admin({"housead", "list"}).out, "");
}

PELLUVIA_ON_EVERY_BACKEND(HouseAdTest);

// The page is the same for both stores; it is built from the catalog.
class OtherAppsPageTest : public ::testing::Test {
 protected:
  // gtest builds a new fixture for each test, so each starts with nothing published.
  TestStore store_{Backend::kSqlite};
};

TEST_F(OtherAppsPageTest, ShowsTheHouseAdsEscapedInThePlayersLanguageAndNeverAnError) {
  auto server = store_.Start();
  const std::string url = server->root() + "redirect_otherapps" + kDefaultQuery;
  const http::Response empty = Get(url);
  EXPECT_EQ(empty.status, 200) << "no address configured and nothing published still shows a page";
  EXPECT_NE(empty.body.find("nothing to show"), std::string::npos) << empty.body;

  ASSERT_EQ(store_.Admin({"housead", "publish", "--id", "x", "--title", "<b>Tide & Pool</b>", "--text", "a\nb",
                          "--link-url", "https://example.org/tide?a=1&b=2", "--image-url", "https://example.org/t.png"})
                .exitCode,
            0);
  // Waits for a word that escaping leaves unchanged, so the wait ends even if the markup around it
  // is wrong.
  ASSERT_TRUE(Eventually([&] { return Get(url).body.find("Tide") != std::string::npos; }));
  const std::string page = Get(url).body;
  EXPECT_NE(page.find("&lt;b&gt;Tide &amp; Pool&lt;/b&gt;"), std::string::npos) << page;
  EXPECT_EQ(page.find("<b>Tide"), std::string::npos) << "published text is never markup";
  // The line break has to be turned into a tag after escaping; the other way round it would arrive
  // as &lt;br&gt;.
  EXPECT_NE(page.find("a<br>b"), std::string::npos);
  // Inside the attribute & is written &amp;, which the browser turns back, so the link still opens
  // with a=1&b=2.
  EXPECT_NE(page.find("href=\"https://example.org/tide?a=1&amp;b=2\""), std::string::npos) << page;
  EXPECT_NE(page.find("src=\"https://example.org/t.png\""), std::string::npos);
  EXPECT_NE(page.find("<html lang=\"en\">"), std::string::npos);

  httplib::Client client("127.0.0.1", server->port());
  // ja-JP has no q and so counts as 1, ahead of ja at 0.9 and en at 0.8; the region must not keep
  // it from matching "ja".
  auto ja = client.Get("/redirect_otherapps?appid=pelluvia", {{"Accept-Language", "ja-JP,ja;q=0.9,en;q=0.8"}});
  ASSERT_TRUE(ja);
  EXPECT_EQ(ja->status, 200);
  EXPECT_NE(ja->body.find("<html lang=\"ja\">"), std::string::npos);
  EXPECT_NE(ja->body.find("ほかのアプリ"), std::string::npos);
  EXPECT_EQ(ja->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_NE(ja->get_header_value("Content-Security-Policy").find("default-src 'none'"), std::string::npos);
}

TEST_F(OtherAppsPageTest, AConfiguredAddressIsARedirect) {
  auto server = store_.Start({"--other-apps-url", "https://example.org/apps"});
  // An httplib client does not follow redirects unless told to, so the 302 itself can be checked.
  httplib::Client client("127.0.0.1", server->port());
  auto reply = client.Get("/redirect_otherapps");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 302);
  EXPECT_EQ(reply->get_header_value("Location"), "https://example.org/apps");
}

}  // namespace
}  // namespace pelluvia::servertest
