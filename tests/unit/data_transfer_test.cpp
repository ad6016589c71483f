// Save transfer by code: the issue and redeem flows, their requests as they travel, their texts,
// the user id, the code entry panel, and a redeem reply checked before anything is stored.
#include <gtest/gtest.h>

#include <future>

#include "care/CareClock.h"
#include "online/DataTransferCodeInputPanel.h"
#include "online/DataTransferManager.h"
#include "online_world.h"
#include "ui/WaitingIndicator.h"
#include "rules/DateString.h"

namespace pelluvia::test {
namespace {

// A birth date on the other device: 2025-06-01 12:00:00 UTC.
const std::string kOtherBirth = rules::MakeDateString(rules::TicksFromUnixMicros(1'748'779'200'000'000));

// Name and Birth read the preference store at the time of the call, with a default that tells a
// missing key from an empty value. Panel looks the panel up afresh and gives null when none is
// open, which is how the tests see that it has closed.
class DataTransferTest : public OnlineWorld {
 protected:
  DataTransferManager& manager() { return Find<DataTransferManager>(); }
  std::string Name() { return prefs->GetString("playerName", "<absent>"); }
  std::string Birth() { return prefs->GetString("firstSaveDate", "<absent>"); }
  DataTransferCodeInputPanel* Panel() { return world->FindObjectOfType<DataTransferCodeInputPanel>(); }
  // Redeems `code` and waits for the dialog it ends in.
  void Redeem(const std::string& code) {
    // GetData sends without asking first, unlike AddData, so the first dialog to appear is the
    // result.
    manager().GetData(code);
    // A failed ASSERT leaves only this helper; the test that called it goes on.
    ASSERT_TRUE(RunUntilDialog());
  }
};

// Issuing

TEST_F(DataTransferTest, IssueSendsEscapedNameDateAndUserIdAndShowsTheReply) {
  server.Set("/dataTransfer_add", {200, R"({"title":"Save-code","text":"Your code: ABCD-EFGH-JKMN","code":"ABCD-EFGH-JKMN"})"});
  Start();
  // The escapes are the UTF-8 bytes of three katakana. The space and the ampersand are there
  // because either would damage the query if sent as it is.
  Find<Player>().SetPlayerName("Mr Blue \xE3\x82\xAF\xE3\x83\xA9\xE3\x82\xB2&co");
  manager().AddData();
  ASSERT_EQ(dialogs.open().size(), 1u);
  EXPECT_EQ(dialogs.open()[0].kind, "choice");
  EXPECT_EQ(dialogs.open()[0].text, "Do you want to save your current data and get save-code?");
  // AddData by itself only opens the question; the request goes out after a yes.
  dialogs.AnswerOldest(true);
  ASSERT_TRUE(RunUntilDialog());

  auto targets = server.Targets("/dataTransfer_add");
  ASSERT_EQ(targets.size(), 1u);
  const std::string& t = targets[0];
  EXPECT_EQ(t.rfind("/dataTransfer_add?appid=pelluvia&osname=android&version=5.0&name=", 0), 0u) << t;
  // A space becomes a plus sign, each UTF-8 byte a percent sign with lower-case hex digits, and
  // the ampersand %26, so it cannot start a new parameter.
  EXPECT_EQ(FakeMakerServer::RawParam(t, "name"), "Mr+Blue+%e3%82%af%e3%83%a9%e3%82%b2%26co");
  EXPECT_EQ(FakeMakerServer::RawParam(t, "date_text"), Birth());
  std::string userId = FakeMakerServer::RawParam(t, "user_id");
  // Five hex digits allow 16^5 = 1,048,576 different ids.
  EXPECT_EQ(userId.size(), 5u);
  EXPECT_EQ(userId.find_first_not_of("0123456789abcdef"), std::string::npos) << userId;
  EXPECT_EQ(prefs->GetString(DataTransferManager::USER_ID_SAVE_KEY), userId);

  // The question left the list when it was answered, so the first entry is now the reply.
  const OpenDialog& shown = dialogs.open()[0];
  EXPECT_EQ(shown.kind, "message");
  EXPECT_EQ(shown.title, "Save-code");
  EXPECT_EQ(shown.text, "Your code: ABCD-EFGH-JKMN");
}

// From the request to its late reply a waiting card is up; the reply's dialog offers to copy the
// code; the request says the game's language, so the server can word the dialog in it alone.
TEST_F(DataTransferTest, WaitingShowsUntilALateReplyAndTheCodeCopies) {
  // Holds the reply back until the test lets it go. The shared future can be copied into the
  // handler, where a plain one could only be moved.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::string language;
  // The handler writes language while the request is being served. The test reads it only after
  // the reply's dialog is up, when that write is over.
  server.Handle("/dataTransfer_add", [released, &language](const httplib::Request& req) {
    language = req.get_header_value("Accept-Language");
    released.wait();
    return FakeMakerServer::Reply{200, R"({"title":"Save-code","text":"Your code: ABCD-EFGH","code":"ABCD-EFGH"})"};
  });
  Start(SystemLanguage::Japanese);
  http.SetDefaultHeaders({"Accept-Language: ja"});
  manager().AddData();
  dialogs.AnswerOldest(true);
  // Ten frames with the reply still held: long enough for the card to appear, and no dialog may
  // open meanwhile.
  Frames(10);
  auto* waiting = world->FindObjectOfType<WaitingIndicator>();
  ASSERT_NE(waiting, nullptr) << "the card is up while the server is slow";
  EXPECT_EQ(waiting->pending(), 1);
  EXPECT_TRUE(dialogs.open().empty());
  release.set_value();
  ASSERT_TRUE(RunUntilDialog());
  EXPECT_EQ(world->FindObjectOfType<WaitingIndicator>(), nullptr) << "and gone with the reply";
  EXPECT_EQ(language, "ja");

  const OpenDialog& shown = dialogs.open()[0];
  EXPECT_EQ(shown.kind, "message");
  EXPECT_EQ(shown.actionLabel, "コードをコピー");
  EXPECT_TRUE(dialogs.ActOnTop());
  EXPECT_EQ(system->clipboard, "ABCD-EFGH");
  EXPECT_EQ(dialogs.open().size(), 1u) << "copying leaves the dialog open";
}

TEST_F(DataTransferTest, AFailedRequestAlsoTakesTheWaitingCardAway) {
  server.Set("/dataTransfer_get", {404, "no such code", "text/plain"});
  Start();
  manager().GetData("NOPE");
  ASSERT_TRUE(RunUntilDialog());
  EXPECT_EQ(world->FindObjectOfType<WaitingIndicator>(), nullptr);
}

TEST_F(DataTransferTest, UnnamedCreatureSendsAnEmptyName) {
  server.Set("/dataTransfer_add", {200, R"({"title":"t","text":"x","code":"c"})"});
  Start();
  manager().AddData();
  dialogs.AnswerOldest(true);
  ASSERT_TRUE(RunUntilDialog());
  auto t = server.Targets("/dataTransfer_add").at(0);
  // The parameter is sent with nothing after the equals sign; it is not left out.
  EXPECT_NE(t.find("&name=&date_text="), std::string::npos) << t;
}

TEST_F(DataTransferTest, DecliningSendsNothing) {
  Start();
  manager().AddData();
  dialogs.AnswerOldest(false);
  // Gives a request sent in spite of the no time to reach the server before its list is checked.
  Frames(30);
  EXPECT_TRUE(server.Targets("/dataTransfer_add").empty());
  EXPECT_TRUE(dialogs.open().empty());
  // The user id is made for a request, so declining must not leave one in the store.
  EXPECT_FALSE(prefs->HasKey(DataTransferManager::USER_ID_SAVE_KEY));
}

TEST_F(DataTransferTest, UserIdIsMadeOnceAndKept) {
  server.Set("/dataTransfer_add", {200, R"({"title":"t","text":"x","code":"c"})"});
  Start();
  for (int i = 0; i < 2; ++i) {
    manager().AddData();
    dialogs.AnswerOldest(true);
    ASSERT_TRUE(RunUntilDialog());
    // Closes the reply's message. Left open, it would be the oldest dialog in the next round and
    // take the answer meant for the question.
    dialogs.AnswerOldest(true);
  }
  auto targets = server.Targets("/dataTransfer_add");
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_EQ(FakeMakerServer::RawParam(targets[0], "user_id"), FakeMakerServer::RawParam(targets[1], "user_id"));
  // So is the game's own issuer key, which only this game holds (the user id is shared by many).
  const std::string key = FakeMakerServer::RawParam(targets[0], "issuer_key");
  // 32 hex digits are 128 bits, against the 20 bits of the user id.
  EXPECT_EQ(key.size(), 32u);
  EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos) << key;
  EXPECT_EQ(FakeMakerServer::RawParam(targets[1], "issuer_key"), key);
  EXPECT_EQ(prefs->GetString(DataTransferManager::ISSUER_KEY_SAVE_KEY), key);
  // The game's reset rewrites the care clock and the creature, never the user id or the key.
  std::string id = manager().GetUserId();
  Find<Player>().SetPlayerName("");
  // The manager is looked up again after the reload, so the id and the key have to survive the
  // change of scene.
  world->LoadScene("default");
  Frames(1);
  EXPECT_EQ(manager().GetUserId(), id);
  EXPECT_EQ(manager().GetIssuerKey(), key);
}

TEST_F(DataTransferTest, ARetriedCodeReusesItsRequestKeyAndAnotherCodeGetsAFreshOne) {
  server.Set("/dataTransfer_get", {500, "lost"});
  Start();
  // The first two are one code: letter case, hyphens or spaces and the line break do not count
  // when codes are compared. After a 500 the game cannot know whether the code was used, so the
  // repeated key marks the second try as the same request.
  for (const char* code : {"abcd-efgh-jkmn", "ABCD EFGH JKMN\n", "wxyz-0123-4567"}) {
    Redeem(code);
    // Closes the failure message so that the next Redeem waits for a new dialog and does not stop
    // at this one.
    dialogs.AnswerOldest(true);
  }
  auto targets = server.Targets("/dataTransfer_get");
  ASSERT_EQ(targets.size(), 3u);
  const std::string first = FakeMakerServer::RawParam(targets[0], "request_key");
  EXPECT_EQ(first.size(), 32u);
  EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos) << first;
  EXPECT_EQ(FakeMakerServer::RawParam(targets[1], "request_key"), first) << "the same code typed again";
  EXPECT_NE(FakeMakerServer::RawParam(targets[2], "request_key"), first);
  EXPECT_EQ(FakeMakerServer::RawParam(targets[2], "request_key").size(), 32u);
}

struct IssueFailure {
  const char* what;
  SystemLanguage language;
  int status;
  std::string body;
  const char* text;
  bool errorLogged;
};

// The fixture already derives from the test base class, so the parameter comes in through
// WithParamInterface.
class IssueFails : public DataTransferTest, public ::testing::WithParamInterface<IssueFailure> {};

TEST_P(IssueFails, ShowsTheErrorText) {
  const IssueFailure& c = GetParam();
  server.Set("/dataTransfer_add", {c.status, c.body});
  Start(c.language);
  manager().AddData();
  dialogs.AnswerOldest(true);
  ASSERT_TRUE(RunUntilDialog());
  ASSERT_EQ(dialogs.open().size(), 1u);
  EXPECT_EQ(dialogs.open()[0].kind, "message");
  EXPECT_EQ(dialogs.open()[0].text, c.text);
  bool logged = false;
  // Looks for the endpoint's name in the lines, so an unrelated error does not count as this one.
  for (auto& l : ErrorLines()) logged |= l.find("dataTransfer_add") != std::string::npos;
  EXPECT_EQ(logged, c.errorLogged);
}

// HTTP errors and a body cut off before its closing brace show the text but log nothing. A
// complete 200 body that is not JSON, not an object or has a field of the wrong type also leaves
// an error line.
INSTANTIATE_TEST_SUITE_P(
    Replies, IssueFails,
    ::testing::Values(
        IssueFailure{"server error", SystemLanguage::English, 500, "oops", "An error has occured.", false},
        IssueFailure{"server error ja", SystemLanguage::Japanese, 500, "oops", "エラーが発生しました", false},
        IssueFailure{"bad input", SystemLanguage::English, 400, R"({"error":"name"})", "An error has occured.", false},
        IssueFailure{"truncated", SystemLanguage::English, 200, R"({"title":"t","text":"x")", "An error has occured.", false},
        IssueFailure{"not json inside braces", SystemLanguage::English, 200, "{nope}", "An error has occured.", true},
        IssueFailure{"wrong type", SystemLanguage::Japanese, 200, R"({"title":1,"text":"x"})", "エラーが発生しました", true},
        IssueFailure{"array", SystemLanguage::English, 200, R"([{"title":"t"}])", "An error has occured.", true}));

// Redeeming

TEST_F(DataTransferTest, RedeemStoresNameThenDateThenShowsSuccessAndReloadsAfterTheDialog) {
  server.Set("/dataTransfer_get", {200, R"({"date_text":")" + kOtherBirth + R"(","name":"Kurage-chan"})"});
  Start();
  Find<Player>().SetPlayerName("Old name");
  // Counted after Start, so the scene's first load is not taken for the reload.
  int loadsBefore = sceneLoads;
  Redeem("abcd-efgh-jkmn");

  // The code travels as it was typed, in lower case and with its hyphens; only the comparison for
  // a retry ignores them.
  EXPECT_EQ(FakeMakerServer::RawParam(server.Targets("/dataTransfer_get").at(0), "code"), "abcd-efgh-jkmn");
  EXPECT_EQ(StoredString("playerName"), "Kurage-chan");
  EXPECT_EQ(StoredString("firstSaveDate"), kOtherBirth);
  ASSERT_EQ(dialogs.open().size(), 1u);
  EXPECT_EQ(dialogs.open()[0].kind, "message");
  EXPECT_EQ(dialogs.open()[0].text, "Your data was successfully restored.");
  EXPECT_EQ(dialogs.open()[0].single, "Close");
  Frames(5);
  EXPECT_EQ(sceneLoads, loadsBefore) << "the scene reloads only once the dialog is closed";
  // The dialog has a single button, so closing it leads to the reload even when the answer is
  // false.
  dialogs.AnswerOldest(false);
  Frames(1);
  EXPECT_EQ(sceneLoads, loadsBefore + 1);
  // Read again after the reload: starting the scene anew must not overwrite the restored name and
  // date.
  EXPECT_EQ(Name(), "Kurage-chan");
  EXPECT_EQ(Birth(), kOtherBirth);
}

TEST_F(DataTransferTest, RedeemSuccessTextInJapanese) {
  server.Set("/dataTransfer_get", {200, R"({"date_text":")" + kOtherBirth + R"(","name":"クラゲ"})"});
  Start(SystemLanguage::Japanese);
  Redeem("X");
  EXPECT_EQ(dialogs.open().at(0).text, "機種変更コードの入力に成功しました。データを復元します。");
  EXPECT_EQ(dialogs.open().at(0).single, "閉じる");
  EXPECT_EQ(Name(), "クラゲ");
}

struct RedeemFailure {
  const char* what;
  SystemLanguage language;
  int status;
  std::string body;
};

class RedeemFails : public DataTransferTest, public ::testing::WithParamInterface<RedeemFailure> {};

TEST_P(RedeemFails, ShowsTheFailureTextAndChangesNothing) {
  const RedeemFailure& c = GetParam();
  // Bad bodies with status 200 are still labelled as JSON, so they have to be refused for their
  // content and not for their type.
  server.Set("/dataTransfer_get", {c.status, c.body, c.status == 200 ? "application/json" : "text/plain"});
  Start(c.language);
  Find<Player>().SetPlayerName("Mine");
  const std::string birth = Birth();
  // Saves before the attempt, so the stored name and date have known values to be compared with
  // afterwards.
  prefs->Save();
  int loadsBefore = sceneLoads;
  Redeem("ABCD-EFGH-JKMN");
  ASSERT_EQ(dialogs.open().size(), 1u);
  // One text per language covers each failure; the server's own words, such as those for an
  // expired code, are not shown.
  EXPECT_EQ(dialogs.open()[0].text, c.language == SystemLanguage::Japanese
                                         ? "機種変更コードの入力に失敗しました。機種変更コードを再入力してください。"
                                         : "An error has occured.");
  dialogs.AnswerOldest(true);
  // A success reloads the scene one frame after its dialog closes, so two frames are enough for a
  // wrong reload to show.
  Frames(2);
  EXPECT_EQ(StoredString("playerName"), "Mine");
  EXPECT_EQ(StoredString("firstSaveDate"), birth);
  EXPECT_EQ(Name(), "Mine");
  EXPECT_EQ(sceneLoads, loadsBefore);
}

// Several bodies carry a readable name beside a missing or bad date, or the reverse: both fields
// must be checked before either is stored. The out-of-range date has 20 digits, past the 9.2e18 of
// a signed 64-bit number, and 1e99999 is beyond a double. "{} }" ends in a brace and still is not
// one JSON value.
INSTANTIATE_TEST_SUITE_P(
    Replies, RedeemFails,
    ::testing::Values(
        RedeemFailure{"unknown code", SystemLanguage::English, 404, "unknown, used or expired code"},
        RedeemFailure{"unknown code ja", SystemLanguage::Japanese, 404, "unknown, used or expired code"},
        RedeemFailure{"rate limited", SystemLanguage::English, 429, "slow down"},
        RedeemFailure{"plain text 200", SystemLanguage::English, 200, "ok"},
        RedeemFailure{"truncated", SystemLanguage::English, 200, R"({"date_text":"1234","name":"x")"},
        RedeemFailure{"trailing brace", SystemLanguage::Japanese, 200, "{} }"},
        RedeemFailure{"empty object", SystemLanguage::English, 200, "{}"},
        RedeemFailure{"missing date", SystemLanguage::English, 200, R"({"name":"Thief"})"},
        RedeemFailure{"unreadable date", SystemLanguage::English, 200, R"({"date_text":"yesterday","name":"Thief"})"},
        RedeemFailure{"date out of range", SystemLanguage::English, 200, R"({"date_text":"99999999999999999999","name":"Thief"})"},
        RedeemFailure{"missing name", SystemLanguage::English, 200, R"({"date_text":")" + kOtherBirth + R"("})"},
        RedeemFailure{"number for name", SystemLanguage::English, 200, R"({"date_text":")" + kOtherBirth + R"(","name":5})"},
        RedeemFailure{"huge number", SystemLanguage::English, 200, R"({"date_text":1e99999,"name":"x"})"},
        RedeemFailure{"deep nesting", SystemLanguage::English, 200, "{\"a\":" + std::string(500, '[') + std::string(500, ']') + "}"},
        RedeemFailure{"list of records", SystemLanguage::English, 200, R"([{"date_text":")" + kOtherBirth + R"(","name":"x"}])"}));

TEST_F(DataTransferTest, CodeIsEscapedAndLosesLineBreaks) {
  server.Set("/dataTransfer_get", {404, "no"});
  Start();
  Redeem("ab cd&e=f\r\n");
  // The line break is dropped before escaping, otherwise the code would end in %0d%0a. The
  // ampersand and the equals sign become %26 and %3d.
  EXPECT_EQ(FakeMakerServer::RawParam(server.Targets("/dataTransfer_get").at(0), "code"), "ab+cd%26e%3df");
}

// The code entry panel

TEST_F(DataTransferTest, PanelOpensUnderTheCanvas) {
  Start();
  manager().StartGetData();
  ASSERT_NE(Panel(), nullptr);
  EXPECT_EQ(Panel()->gameObject().transform.parent(), world->Find("Canvas"));
}

TEST_F(DataTransferTest, PastedLineBreakIsRemovedAndTakesTheFocus) {
  Start();
  manager().StartGetData();
  InputField& field = *Panel()->inputField;
  field.SetText("ABCD-EFGH");
  Frames(3);
  EXPECT_TRUE(field.focused) << "typing without a line break keeps the focus";
  field.SetText("ABCD-EFGH-JKMN\r\n");
  // The break is gone as soon as SetText returns, before a frame has run.
  EXPECT_EQ(field.text, "ABCD-EFGH-JKMN");
  Frames(1);
  // The focus is taken by switching the field off for one frame and on again in the next. The text
  // must come through both.
  EXPECT_FALSE(field.gameObject().activeSelf());
  EXPECT_FALSE(field.focused);
  Frames(1);
  EXPECT_TRUE(field.gameObject().activeSelf());
  EXPECT_EQ(field.text, "ABCD-EFGH-JKMN");
}

TEST_F(DataTransferTest, EndingTheEntryTakesTheFocusToo) {
  Start();
  manager().StartGetData();
  InputField& field = *Panel()->inputField;
  field.SetText("ABCD");
  ASSERT_TRUE(field.onEndEdit);
  // Calls the panel's handler directly, as the end of an entry would, with no line break in the
  // text; the same off and on follows.
  field.onEndEdit(field.text);
  Frames(1);
  EXPECT_FALSE(field.focused);
  Frames(1);
  EXPECT_TRUE(field.gameObject().activeSelf());
  EXPECT_EQ(field.text, "ABCD");
}

TEST_F(DataTransferTest, PanelOkSendsTheFieldAndCloses) {
  server.Set("/dataTransfer_get", {404, "no"});
  Start();
  manager().StartGetData();
  Panel()->inputField->SetText("wxyz-0123-4567");
  Panel()->OnButtonClick("ok");
  // The panel is gone one frame after the click, while the result comes later, so the request must
  // not depend on the panel or its field.
  Frames(1);
  EXPECT_EQ(Panel(), nullptr);
  ASSERT_TRUE(RunUntilDialog());
  EXPECT_EQ(FakeMakerServer::RawParam(server.Targets("/dataTransfer_get").at(0), "code"), "wxyz-0123-4567");
}

TEST_F(DataTransferTest, PanelOkWithAnEmptyFieldSendsAnEmptyCode) {
  server.Set("/dataTransfer_get", {400, "bad code"});
  Start();
  manager().StartGetData();
  // The panel does not stop an empty code itself: the request goes out and the server's 400 leads
  // to the usual failure text.
  Panel()->OnButtonClick("ok");
  ASSERT_TRUE(RunUntilDialog());
  std::string t = server.Targets("/dataTransfer_get").at(0);
  // "&code=" is six characters long and the code is the last parameter, so an empty code leaves
  // the target ending in exactly this.
  EXPECT_EQ(t.substr(t.size() - 6), "&code=");
  EXPECT_EQ(dialogs.open()[0].text, "An error has occured.");
}

TEST_F(DataTransferTest, PanelCancelClosesWithoutARequestAndOtherNamesDoNothing) {
  Start();
  manager().StartGetData();
  // A button name that is neither ok nor cancel leaves the panel open.
  Panel()->OnButtonClick("help");
  Frames(1);
  ASSERT_NE(Panel(), nullptr);
  Panel()->OnButtonClick("cancel");
  // More than the one frame closing needs, so that a request sent by mistake would be seen.
  Frames(10);
  EXPECT_EQ(Panel(), nullptr);
  EXPECT_TRUE(server.Targets("/dataTransfer_get").empty());
}

}  // namespace
}  // namespace pelluvia::test
