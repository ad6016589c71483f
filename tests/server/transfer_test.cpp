// Save transfer by code over real HTTP: issue on one server, redeem on another (PostgreSQL runs two
// processes on one database), with the game's own client, escaping, reply check and parsers.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <regex>
#include <thread>
#include <vector>

#include "ServerTestSupport.h"
#include "rules/DateString.h"
#include "rules/JsonRecords.h"
#include "rules/NameRules.h"
#include "rules/ReplyCheck.h"
#include "rules/UrlEscape.h"

namespace pelluvia::servertest {
namespace {

// Real server processes are started on the backend under test and driven by GET requests:
// dataTransfer_add stores a name and birth date and answers with a code, and dataTransfer_get
// trades the code for them. Replies go through the game's parsers before their fields are
// compared. Tests issue through issuer() and redeem through redeemer(), which are two processes on
// PostgreSQL and one and the same otherwise. StartServers has to run before either is used.
// Requests come from one machine and share its count of failed redeems, so tests with many
// expected failures switch that limit off.
constexpr int64_t kBirthTicks = 638'396'640'000'000'000;  // 2024-01-01 00:00:00 UTC

class TransferTest : public BackendTest {
 protected:
  // Where codes are redeemed: a second process on the same database for PostgreSQL.
  void StartServers(const std::vector<std::string>& extra = {}) {
    issuer_ = store().Start(extra);
    // Both processes get the same flags, so a test's limits and lifetimes hold whichever of them
    // answers.
    if (GetParam() == Backend::kPostgres) redeemer_ = store().Start(extra);
  }
  ServerProcess& issuer() { return *issuer_; }
  // Without a second process this is the issuer itself, so a loop over both servers then asks the
  // same one twice.
  ServerProcess& redeemer() { return redeemer_ ? *redeemer_ : *issuer_; }

  // Only the name is escaped. The date text and user id go into the query as they are, so callers
  // must pass text that needs no escaping.
  http::Response Issue(ServerProcess& server, const std::string& name, const std::string& dateText,
                       const std::string& userId) {
    return Get(server.root() + "dataTransfer_add" + kDefaultQuery + "&name=" + UrlEscape(name) +
               "&date_text=" + dateText + "&user_id=" + userId);
  }
  http::Response Redeem(ServerProcess& server, const std::string& code) {
    return Get(server.root() + "dataTransfer_get" + kDefaultQuery + "&code=" + UrlEscape(code));
  }
  // Returns an empty string when no code came back. The check is an EXPECT because a googletest
  // ASSERT returns without a value and so cannot stand in a function that returns one.
  std::string IssueCode(const std::string& userId = "abcde", const std::string& name = "Kurage") {
    const http::Response reply = Issue(issuer(), name, rules::MakeDateString(kBirthTicks), userId);
    auto result = ParseDataTransferAddResult(reply.body);
    EXPECT_TRUE(result && result->code) << reply.status << " " << reply.body;
    return result && result->code ? *result->code : std::string();
  }
  int64_t ActiveCodes() {
    const CommandResult stats = store().Admin({"codes", "stats"});
    std::smatch m;
    // No match gives -1, a count no store can have, so a failed admin command cannot pass for an
    // empty store.
    if (!std::regex_search(stats.out, m, std::regex("\"active\":(\\d+)"))) return -1;
    return std::stoll(m[1]);
  }

  std::unique_ptr<ServerProcess> issuer_;
  std::unique_ptr<ServerProcess> redeemer_;
};

// Reads a date text with a fixed offset of nine hours, so the result does not depend on the time
// zone of the machine running the tests. Text that cannot be read gives -1.
int64_t Local(const std::string& dateText) {
  return rules::ReadDateString(dateText, [](int64_t) { return int64_t{9 * 3600}; }).value_or(-1);
}

TEST_P(TransferTest, IssuedCodeCarriesNameAndBirthDateToAnotherDevice) {
  StartServers();
  const std::string name = "ぷかぷか クラゲ";
  const std::string dateText = rules::MakeDateString(kBirthTicks);
  const http::Response issued = Issue(issuer(), name, dateText, "0a1b2");
  ASSERT_TRUE(IsJson(issued.error, issued.body)) << issued.status << " " << issued.body;
  auto add = ParseDataTransferAddResult(issued.body);
  // The parsed fields are optional, so each is checked with an ASSERT before the lines below
  // dereference it.
  ASSERT_TRUE(add && add->title && add->text && add->code);
  EXPECT_TRUE(std::regex_match(*add->code, std::regex("[0-9A-HJKMNP-TV-Z]{4}-[0-9A-HJKMNP-TV-Z]{4}-[0-9A-HJKMNP-TV-Z]{4}")))
      << *add->code;
  // The game shows only title and text: the code must be in the text, for both languages.
  size_t first = add->text->find(*add->code);
  ASSERT_NE(first, std::string::npos);
  // Searching on from first + 1 passes over the mention already found, so a text that holds the
  // code only once fails here.
  EXPECT_NE(add->text->find(*add->code, first + 1), std::string::npos);

  // Typed on the new device in lower case, with blanks instead of hyphens.
  std::string typed = *add->code;
  // The lambda takes unsigned char because tolower is undefined for the negative values a plain
  // char can have.
  std::transform(typed.begin(), typed.end(), typed.begin(), [](unsigned char c) { return std::tolower(c); });
  std::replace(typed.begin(), typed.end(), '-', ' ');
  const http::Response redeemed = Redeem(redeemer(), typed);
  ASSERT_TRUE(IsJson(redeemed.error, redeemed.body)) << redeemed.status << " " << redeemed.body;
  auto get = ParseDataTransferGetResult(redeemed.body);
  ASSERT_TRUE(get && get->name && get->date_text);
  EXPECT_EQ(*get->name, name);
  EXPECT_EQ(*get->date_text, dateText);
  EXPECT_EQ(Local(*get->date_text), Local(dateText));  // same birth, so the same age
}

TEST_P(TransferTest, UsedExpiredUnknownAndMalformedCodesGetOneAnswer) {
  StartServers();
  // A further process on the same store, whose codes expire as they are issued. It is kept apart
  // so that the code to be used up below gets the normal lifetime.
  auto expiring = store().Start({"--code-lifetime", "0"});
  const std::string used = IssueCode("11111");
  ASSERT_EQ(Redeem(redeemer(), used).status, 200);
  const http::Response expiredIssue = Issue(*expiring, "x", rules::MakeDateString(kBirthTicks), "22222");
  // A reply that does not parse and one without a code both end as an empty string. The next check
  // stops on that, as the loop would otherwise test the empty code twice and an expired one not at
  // all.
  const std::string expired = ParseDataTransferAddResult(expiredIssue.body).value_or(DataTransferAddResult{}).code.value_or("");
  ASSERT_FALSE(expired.empty());
  // This answer is the yardstick for the loop: status and body must match it, so a guesser cannot
  // learn that a code once existed. The test makes five failing redeems in all, below the ten that
  // the limit allows.
  const http::Response unknown = Redeem(redeemer(), "0000-0000-0000");
  EXPECT_EQ(unknown.status, 404);
  EXPECT_FALSE(IsJson(unknown.error, unknown.body));
  for (const std::string& code : {used, expired, std::string("ABCD"), std::string("")}) {
    const http::Response reply = Redeem(redeemer(), code);
    EXPECT_EQ(reply.status, unknown.status) << code;
    EXPECT_EQ(reply.body, unknown.body) << code;
    EXPECT_FALSE(IsJson(reply.error, reply.body)) << code;
  }
}

TEST_P(TransferTest, ANewCodeReplacesOnlyTheSameGamesEarlierOneNeverByTheSharedUserId) {
  StartServers();
  // Thirty-two times a or b is a well-formed key, since both are lowercase hex digits.
  const std::string gameA(32, 'a');
  const std::string gameB(32, 'b');
  // An empty issuerKey leaves the parameter out of the query altogether, as a game that has no key
  // would, rather than sending it empty.
  auto issue = [&](const std::string& issuerKey) {
    const http::Response r = Get(issuer().root() + "dataTransfer_add" + kDefaultQuery + "&name=x&date_text=" +
                                 rules::MakeDateString(kBirthTicks) + "&user_id=abcde" +
                                 (issuerKey.empty() ? "" : "&issuer_key=" + issuerKey));
    auto add = ParseDataTransferAddResult(r.body);
    EXPECT_TRUE(add && add->code && add->text) << r.status << " " << r.body;
    return add ? *add : DataTransferAddResult{};
  };
  // Two games whose five-digit user ids happen to be the same, and an older game with no key.
  const DataTransferAddResult a1 = issue(gameA);
  // This code and the one without a key are issued between the two of game A. If replacing went by
  // user id, the second code of game A would end them too, and their redeems below would not get
  // 200.
  const DataTransferAddResult b1 = issue(gameB);
  const DataTransferAddResult old1 = issue("");
  const DataTransferAddResult a2 = issue(gameA);
  // The dialog says so when, and only when, earlier codes were replaced.
  EXPECT_NE(a2.text->find("no longer works"), std::string::npos) << *a2.text;
  EXPECT_NE(a2.text->find("使えなくなりました"), std::string::npos) << *a2.text;
  EXPECT_EQ(old1.text->find("no longer works"), std::string::npos) << *old1.text;
  EXPECT_EQ(Redeem(redeemer(), *a1.code).status, 404);
  EXPECT_EQ(Redeem(redeemer(), *b1.code).status, 200);
  EXPECT_EQ(Redeem(redeemer(), *old1.code).status, 200);
  EXPECT_EQ(Redeem(redeemer(), *a2.code).status, 200);
  // A malformed key is refused outright. Treating it as absent would issue a code that later ones
  // from the same game could not replace.
  EXPECT_EQ(Get(issuer().root() + "dataTransfer_add" + kDefaultQuery + "&name=x&date_text=" +
                rules::MakeDateString(kBirthTicks) + "&user_id=abcde&issuer_key=short")
                .status,
            400);
}

TEST_P(TransferTest, TheDialogIsWordedInTheRequestsLanguageAndSaysHoursUnderADay) {
  // 43,200 seconds are 12 hours, the figure both languages must name below.
  StartServers({"--code-lifetime", "43200"});
  httplib::Client client("127.0.0.1", issuer().port());
  const std::string target = "/dataTransfer_add" + std::string(kDefaultQuery) + "&name=x&date_text=" +
                             rules::MakeDateString(kBirthTicks) + "&user_id=abcde";
  struct Case {
    const char* what;
    httplib::Headers headers;
    std::string title;
    bool ja;
    bool en;
  };
  const Case cases[] = {
      {"Japanese", {{"Accept-Language", "ja-JP,ja;q=0.9"}}, "機種変更コード", true, false},
      {"English", {{"Accept-Language", "en-GB,en;q=0.8"}}, "Transfer code", false, true},
      {"another language", {{"Accept-Language", "fr"}}, "Transfer code", false, true},
      {"no header", {}, "機種変更コード / Transfer code", true, true},
  };
  for (const Case& c : cases) {
    auto r = client.Get(target.c_str(), c.headers);
    ASSERT_TRUE(r) << c.what;
    auto add = ParseDataTransferAddResult(r->body);
    ASSERT_TRUE(add && add->title && add->text && add->code) << c.what << " " << r->body;
    EXPECT_EQ(*add->title, c.title) << c.what;
    EXPECT_NE(add->text->find(*add->code), std::string::npos) << c.what;
    // Presence is compared with the flag, so the wording of a language that was not asked for
    // fails the row just as a missing one does.
    EXPECT_EQ(add->text->find("12時間以内") != std::string::npos, c.ja) << c.what << ": " << *add->text;
    EXPECT_EQ(add->text->find("within 12 hours") != std::string::npos, c.en) << c.what << ": " << *add->text;
    // In whole days 43,200 seconds come to 0, so these two catch a lifetime that was divided into
    // days first.
    EXPECT_EQ(add->text->find("0日"), std::string::npos) << *add->text;
    EXPECT_EQ(add->text->find("0 days"), std::string::npos) << *add->text;
  }
}

TEST_P(TransferTest, ARedeemRetriedWithItsKeyGetsTheRecordAgainAndNobodyElseDoes) {
  StartServers({"--redeem-fail-limit", "0"});  // parallel copies below would each take a slot first
  const std::string name = "Kurage";
  const std::string code = IssueCode("abcde", name);
  const std::string key = "0123456789abcdef0123456789abcdef";
  auto redeem = [&](const std::string& c, const std::string& k) {
    return Get(redeemer().root() + "dataTransfer_get" + kDefaultQuery + (k.empty() ? "" : "&request_key=" + k) +
               "&code=" + UrlEscape(c));
  };
  const http::Response first = redeem(code, key);
  ASSERT_EQ(first.status, 200) << first.body;
  // The reply was lost: the game asks again with the same key, through either server.
  for (ServerProcess* server : {&issuer(), &redeemer()}) {
    // Built by hand because the redeem lambda asks only the redeemer, while a retry must also work
    // through the server that did not spend the code.
    const http::Response again =
        Get(server->root() + "dataTransfer_get" + kDefaultQuery + "&request_key=" + key + "&code=" + UrlEscape(code));
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.body, first.body);
  }
  EXPECT_EQ(redeem(code, std::string(32, 'f')).status, 404) << "another key: used";
  EXPECT_EQ(redeem(code, "").status, 404) << "no key: used";
  // The code is spent by now, so 400 instead of 404 shows that the malformed key itself is refused
  // and not taken as no key.
  EXPECT_EQ(redeem(code, "NOT-A-KEY").status, 400);

  // Several copies of one retry at once all get the record; the code is still spent only once.
  const std::string second = IssueCode("bcdef", name);
  std::atomic<int> ok{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 10; ++i) {
    threads.emplace_back([&] { ok += redeem(second, key).status == 200 ? 1 : 0; });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(ok.load(), 10);
  // With another key refused, the ten successes above were repeats of one spending and not a code
  // left open to everyone.
  EXPECT_EQ(redeem(second, std::string(32, 'e')).status, 404);
}

TEST_P(TransferTest, PastTheGraceARetryIsRefusedLikeAnyUsedCode) {
  StartServers({"--redeem-grace", "0"});
  const std::string code = IssueCode();
  const std::string key(32, '7');
  // The code can be appended unescaped, since letters, digits and hyphens stand for themselves in
  // a query.
  const std::string url = redeemer().root() + "dataTransfer_get" + kDefaultQuery + "&request_key=" + key + "&code=";
  ASSERT_EQ(Get(url + code).status, 200);
  EXPECT_EQ(Get(url + code).status, 404);
}

TEST_P(TransferTest, OfFiftyParallelRedeemsExactlyOneSucceeds) {
  // The 49 losers share one address. With the limit on, those after the tenth failure would get
  // 429 and the count of 404 would fall short.
  StartServers({"--redeem-fail-limit", "0"});
  const std::string code = IssueCode();
  std::atomic<int> ok{0};
  std::atomic<int> notFound{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 50; ++i) {
    threads.emplace_back([&, i] {
      const http::Response r = Redeem(i % 2 ? redeemer() : issuer(), code);
      if (r.status == 200) ++ok;
      if (r.status == 404) ++notFound;
    });
  }
  for (auto& t : threads) t.join();
  // No request carries a key, so no loser can pass as a retry. One 200 and 49 times 404 add up to
  // all 50, which leaves no room for any other status.
  EXPECT_EQ(ok.load(), 1);
  EXPECT_EQ(notFound.load(), 49);
}

TEST_P(TransferTest, RacingRedeemsThroughBothServersSpendACodeForOneKeyOnly) {
  StartServers({"--redeem-fail-limit", "0"});
  // Per code: copies of one game's retry (one key) and strangers (a key each), at once, half
  // through each server. Whichever key comes first has the code: all its copies get the record,
  // every other key nothing.
  constexpr int kCodes = 6;
  constexpr int kCopies = 8;
  constexpr int kStrangers = 8;
  for (int c = 0; c < kCodes; ++c) {
    const std::string code = IssueCode("abcde", "Kurage");
    // The copies come first, so keys.front() is the key they share. The test relies on that when
    // it works out how many winners to expect.
    std::vector<std::string> keys(kCopies, std::string(32, 'a'));
    // 31 times b and one more hex digit make a well-formed key; with i from 0 to 7 the last digit
    // sets the strangers apart. The digit string has 16 entries, so kStrangers must not go above
    // that.
    for (int i = 0; i < kStrangers; ++i) keys.push_back(std::string(31, 'b') + "0123456789abcdef"[i]);
    // Both vectors have their full size before a thread starts, and each thread writes only its
    // own element, so no lock is needed. They are read after the joins.
    std::vector<int> status(keys.size());
    std::vector<std::string> bodies(keys.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < keys.size(); ++i) {
      threads.emplace_back([&, i] {
        // Even indexes go to the issuer and odd ones to the redeemer, so four copies and four
        // strangers race through each.
        ServerProcess& server = i % 2 ? redeemer() : issuer();
        const http::Response r = Get(server.root() + "dataTransfer_get" + kDefaultQuery + "&request_key=" + keys[i] +
                                     "&code=" + UrlEscape(code));
        status[i] = r.status;
        bodies[i] = r.body;
      });
    }
    for (auto& t : threads) t.join();
    std::vector<std::string> winners;
    for (size_t i = 0; i < keys.size(); ++i) {
      ASSERT_TRUE(status[i] == 200 || status[i] == 404) << status[i];
      if (status[i] == 200) {
        winners.push_back(keys[i]);
        auto record = ParseDataTransferGetResult(bodies[i]);
        ASSERT_TRUE(record && record->name);
        EXPECT_EQ(*record->name, "Kurage");
      }
    }
    ASSERT_FALSE(winners.empty()) << "code " << c;
    EXPECT_EQ(std::count(winners.begin(), winners.end(), winners.front()), static_cast<long>(winners.size()))
        << "one key only";
    // If the shared key won, all 8 copies must have the record, since a copy that got 404 would be
    // a retry wrongly refused. If a stranger won, it stands alone.
    EXPECT_EQ(winners.size(), winners.front() == keys.front() ? size_t{kCopies} : size_t{1}) << "code " << c;
  }
}

TEST_P(TransferTest, GuessingHitsTheLimitAndForwardingHeadersDoNotReset) {
  StartServers();
  const std::string good = IssueCode();
  // 10 + i keeps the last group at four characters, 0010 to 0019: ten well-formed but unknown
  // codes, which use up the limit.
  for (int i = 0; i < 10; ++i) ASSERT_EQ(Redeem(redeemer(), "0000-0000-00" + std::to_string(10 + i)).status, 404) << i;
  const http::Response limited = Redeem(redeemer(), "0000-0000-0099");
  EXPECT_EQ(limited.status, 429);
  EXPECT_FALSE(IsJson(limited.error, limited.body));
  httplib::Client client("127.0.0.1", redeemer().port());
  // No trusted proxy is configured in this test, so none of these headers may choose the address
  // that is counted.
  const httplib::Headers spoofs[] = {
      {{"X-Forwarded-For", "203.0.113.7"}},
      {{"X-Real-IP", "203.0.113.8"}},
      {{"Forwarded", "for=203.0.113.9"}},
      {{"X-Forwarded-For", "203.0.113.7"}, {"X-Real-IP", "203.0.113.7"}, {"X-Client-IP", "203.0.113.7"}},
  };
  for (const auto& headers : spoofs) {
    // The valid code is sent here on purpose: if a header did open a fresh count, the reply would
    // be 200 and not just another 404.
    auto r = client.Get(("/dataTransfer_get" + std::string(kDefaultQuery) + "&code=" + good).c_str(), headers);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 429) << headers.begin()->first;
    EXPECT_GT(std::stoi(r->get_header_value("Retry-After")), 0);
  }
  // Still locked out for a good code too, and the code is not spent by being refused.
  EXPECT_EQ(Redeem(redeemer(), good).status, 429);
}

TEST_P(TransferTest, BehindATrustedFrontTheFrontsClientAddressIsLimited) {
  // The test's own address is named as the front, so the server takes the client address from
  // X-Real-IP.
  StartServers({"--trusted-proxy", "127.0.0.1"});
  httplib::Client client("127.0.0.1", redeemer().port());
  // Gives -1 when no reply arrives, which matches none of the statuses expected below.
  auto guess = [&](const char* client_ip) {
    auto r = client.Get(("/dataTransfer_get" + std::string(kDefaultQuery) + "&code=0000-0000-0000").c_str(),
                        {{"X-Real-IP", client_ip}});
    return r ? r->status : -1;
  };
  for (int i = 0; i < 10; ++i) ASSERT_EQ(guess("198.51.100.1"), 404);
  EXPECT_EQ(guess("198.51.100.1"), 429);
  EXPECT_EQ(guess("198.51.100.2"), 404);  // another client behind the same front
  // The front's own address has no failures yet, because the guesses so far were counted for the
  // two clients. A fallback to it therefore still gets 404.
  EXPECT_EQ(guess("not-an-address"), 404);  // falls back to the front's own address
}

TEST_P(TransferTest, IssuesAreLimitedPerAddress) {
  StartServers({"--issue-limit", "3"});
  // Each issue has a user id of its own, so the refusal that follows can only come from the
  // address they share.
  for (const char* user : {"00001", "00002", "00003"}) EXPECT_FALSE(IssueCode(user).empty());
  const http::Response r = Issue(issuer(), "x", rules::MakeDateString(kBirthTicks), "00004");
  EXPECT_EQ(r.status, 429);
  // The refused fourth issue must leave nothing behind in the store.
  EXPECT_EQ(ActiveCodes(), 3);
}

TEST_P(TransferTest, BadIssueInputsAreRejectedAndNothingIsStored) {
  StartServers();
  const std::string date = rules::MakeDateString(kBirthTicks);
  const std::string add = issuer().root() + "dataTransfer_add" + kDefaultQuery;
  struct Case {
    const char* what;
    std::string query;
  };
  // Each row spoils one parameter and keeps the others valid, so a 400 points to that one. In the
  // row for a date with a blank, the plus sign is how a query writes a space.
  const Case cases[] = {
      {"no name", "&date_text=" + date + "&user_id=abcde"},
      {"no date", "&name=a&user_id=abcde"},
      {"no user id", "&name=a&date_text=" + date},
      {"user id upper case", "&name=a&date_text=" + date + "&user_id=ABCDE"},
      {"user id short", "&name=a&date_text=" + date + "&user_id=abcd"},
      {"user id long", "&name=a&date_text=" + date + "&user_id=abcdef"},
      {"user id not hex", "&name=a&date_text=" + date + "&user_id=abcdg"},
      {"name of 65 characters", "&name=" + std::string(65, 'a') + "&date_text=" + date + "&user_id=abcde"},
      {"name not UTF-8", "&name=%ff%fe&date_text=" + date + "&user_id=abcde"},
      {"name overlong UTF-8", "&name=%c0%af&date_text=" + date + "&user_id=abcde"},
      {"name with a surrogate", "&name=%ed%a0%80&date_text=" + date + "&user_id=abcde"},
      {"name truncated UTF-8", "&name=%e3%81&date_text=" + date + "&user_id=abcde"},
      {"name with NUL", "&name=a%00b&date_text=" + date + "&user_id=abcde"},
      {"date not a number", "&name=a&date_text=yesterday&user_id=abcde"},
      {"date with a blank", "&name=a&date_text=+" + date + "&user_id=abcde"},
      {"date overflowing", "&name=a&date_text=99999999999999999999&user_id=abcde"},
      {"date out of range", "&name=a&date_text=3155378976000000000&user_id=abcde"},
      {"date empty", "&name=a&date_text=&user_id=abcde"},
  };
  for (const Case& c : cases) {
    const http::Response r = Get(add + c.query);
    EXPECT_EQ(r.status, 400) << c.what;
    EXPECT_FALSE(IsJson(r.error, r.body)) << c.what;
  }
  // The status alone would not show a record that was written before the refusal, so the store is
  // asked as well.
  EXPECT_EQ(ActiveCodes(), 0);
  // The limits themselves are accepted: 64 Japanese characters, an empty name.
  std::string longName;
  for (int i = 0; i < 64; ++i) longName += "あ";
  EXPECT_EQ(Issue(issuer(), longName, date, "abcde").status, 200);
  EXPECT_EQ(Issue(issuer(), "", date, "bcdef").status, 200);
  EXPECT_EQ(ActiveCodes(), 2);
}

TEST_P(TransferTest, AccessLogHoldsNoCodesNamesOrDates) {
  StartServers();
  const std::string code = IssueCode("abcde", "SecretName");
  ASSERT_EQ(Redeem(redeemer(), code).status, 200);
  // The servers are stopped before their logs are read, so no request is still adding lines. On a
  // single process redeemer_ is null, which both this step and the loop below allow for.
  issuer_->Stop();
  if (redeemer_) redeemer_->Stop();
  // The code without its hyphens is searched for too, since a log line could hold either form.
  std::string canonical = code;
  canonical.erase(std::remove(canonical.begin(), canonical.end(), '-'), canonical.end());
  for (const ServerProcess* server : {issuer_.get(), redeemer_.get()}) {
    if (!server) continue;
    const std::string log = ReadFile(server->logPath());
    // Shows that the requests were logged at all; an empty log would pass every search below.
    EXPECT_NE(log.find("/dataTransfer_"), std::string::npos) << log;
    // The parameter names are on the list as well, so a query string fails even if its values were
    // masked.
    for (const std::string& secret : {code, canonical, std::string("SecretName"), rules::MakeDateString(kBirthTicks),
                                      std::string("code="), std::string("user_id")}) {
      EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in " << log;
    }
  }
}

TEST_P(TransferTest, TheLongestNameTheGamesFieldKeepsTravels) {
  StartServers();
  // Families with skin tones, 41 bytes each: the field stops at the byte bound before 64 of them.
  std::string typed;
  // Four people and four skin tones of 4 bytes each and three joiners of 3 bytes make the 41.
  // Eighty families are 3,280 bytes, and FitName has to cut them down.
  for (int i = 0; i < 80; ++i) typed += "\U0001F468\U0001F3FD\u200D\U0001F469\U0001F3FD\u200D\U0001F467\U0001F3FD\u200D\U0001F466\U0001F3FD";
  const std::string name(rules::FitName(typed));
  // Fewer than 41 bytes are left below the bound, so the name is as long as whole families can
  // make it.
  ASSERT_GT(name.size(), rules::kMaxNameBytes - 41);
  const std::string code = IssueCode("abcde", name);
  auto get = ParseDataTransferGetResult(Redeem(redeemer(), code).body);
  ASSERT_TRUE(get && get->name);
  EXPECT_EQ(*get->name, name);
  const std::string one = name.substr(0, 41);
  // One more family takes the name past the byte bound while it still has no more than 64
  // characters, so the bytes alone must be what refuses it.
  EXPECT_EQ(Issue(issuer(), name + one, rules::MakeDateString(kBirthTicks), "bcdef").status, 400);
}

// Tests written with TEST_P run only once they are instantiated; this gives GetParam() its
// backend.
PELLUVIA_ON_EVERY_BACKEND(TransferTest);

}  // namespace
}  // namespace pelluvia::servertest
