// The table of constants and texts in both languages, the addresses built from the server root,
// and the forms the deployment values must have.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "app/Define.h"

namespace pelluvia {
namespace {

constexpr auto ja = SystemLanguage::Japanese;
constexpr auto en = SystemLanguage::English;

TEST(Define, TextsInBothLanguages) {
  // Build takes the language as an argument, so both tables can exist side by side without
  // changing the language chosen for the launch table.
  const Define j = Define::Build(ja), e = Define::Build(en);
  struct Case {
    const char* member;
    // A pointer to member lets one row read the same field from both tables, and the name beside
    // it identifies the field when a check fails.
    std::string Define::* field;
    const char* japanese;
    const char* english;
  };
  // Texts are compared in full, including line breaks, and [p1] must still be in the share text as
  // written. Rows with equal columns check that the value does not depend on the language.
  const Case cases[] = {
      {"DEFAULA_PLAYE_NAME", &Define::DEFAULA_PLAYE_NAME, "クラゲ", "Jellyfish"},
      {"APP_TITLE", &Define::APP_TITLE, "ペルビア", "Pelluvia"},
      {"SHARE_TEXT", &Define::SHARE_TEXT, "うちの[p1]がここまで大きくなりました。", "See my [p1]"},
      {"REVIEW_DIALOG_TITLE", &Define::REVIEW_DIALOG_TITLE, "遊んでくれてありがとうございます！", "Thank you for playing!"},
      {"REVIEW_DIALOG_BODY", &Define::REVIEW_DIALOG_BODY,
       "もしこのアプリを気に入ったら、レビューを書いて応援していただけませんか？\n1分で終わります！",
       "If you enjoy playing this app, would you mind taking a moment to rate it?\n\n It won't take more than a minute."},
      {"REVIEW_DIALOG_SELECT_TEXT_1", &Define::REVIEW_DIALOG_SELECT_TEXT_1, "応援する", "Rate It Now"},
      {"REVIEW_DIALOG_SELECT_TEXT_2", &Define::REVIEW_DIALOG_SELECT_TEXT_2, "断る", "No thanks"},
      {"REVIEW_DIALOG_SELECT_TEXT_3", &Define::REVIEW_DIALOG_SELECT_TEXT_3, "閉じる", "Close"},
      {"NORMAL_DIALOG_SELECT_TEXT_1", &Define::NORMAL_DIALOG_SELECT_TEXT_1, "OK", "OK"},
      {"NORMAL_DIALOG_SELECT_TEXT_2", &Define::NORMAL_DIALOG_SELECT_TEXT_2, "キャンセル", "Cancel"},
      {"NORMAL_DIALOG_SELECT_TEXT_3", &Define::NORMAL_DIALOG_SELECT_TEXT_3, "閉じる", "Close"},
      {"NOTIFICATION_CHANNEL", &Define::NOTIFICATION_CHANNEL, "channel_0", "channel_0"},
      {"BUNDLE_VERSION", &Define::BUNDLE_VERSION, "5.0", "5.0"},
      {"OS_NAME", &Define::OS_NAME, "android", "android"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(j.*c.field, c.japanese) << c.member;
    EXPECT_EQ(e.*c.field, c.english) << c.member;
  }
  // The flag is a bool, so it cannot go through the table of string members.
  EXPECT_FALSE(j.DEBUG_MODE);
  EXPECT_FALSE(e.DEBUG_MODE);
}

TEST(Define, AddressesAreTheRootFollowedByThePathAndTheQuery) {
  const Define d = Define::Build(en);
  const std::string& root = d.SERVER_NOTICE_ROOT_URL;
  // Stops the test here because back() on an empty string is undefined.
  ASSERT_FALSE(root.empty());
  EXPECT_EQ(root.back(), '/');
  // The application id is taken from the table, but the system name and version are spelled out,
  // so changing either of those in Define means changing this line too.
  const std::string query = "?appid=" + d.APP_ID + "&osname=android&version=5.0";
  EXPECT_EQ(d.DEFAULT_SERVAER_PARAM, query);
  EXPECT_EQ(d.SERVER_NOTICE_URL, root + query) << "no path name: the query follows the final /";
  EXPECT_EQ(d.SERVER_ADTYPE_URL, root + "adType_index" + query);
  EXPECT_EQ(d.DATA_TRANSFER_GET_URL, root + "dataTransfer_get" + query);
  EXPECT_EQ(d.DATA_TRANSFER_ADD_URL, root + "dataTransfer_add" + query);
  EXPECT_EQ(d.OTHER_APPS_URL, root + "redirect_otherapps" + query);
  // The share text joins both store addresses, one per line, so it changes with the language
  // whenever the iOS address does.
  EXPECT_EQ(d.SHARE_URL_TEXT, "[iPhone] " + d.IOS_STORE_URL + "\n[Android] " + d.AN_STORE_URL);
}

TEST(Define, TheStorePageUsesTheJapaneseStorefrontOnlyInJapanese) {
  const Define j = Define::Build(ja), e = Define::Build(en);
  EXPECT_TRUE(j.IOS_STORE_URL.ends_with("id" + j.IOS_STORE_ID));
  EXPECT_TRUE(e.IOS_STORE_URL.ends_with("id" + e.IOS_STORE_ID));
  EXPECT_NE(j.IOS_STORE_URL, e.IOS_STORE_URL);
  EXPECT_NE(j.IOS_STORE_URL.find("/jp/"), std::string::npos);
  EXPECT_EQ(e.IOS_STORE_URL.find("/jp/"), std::string::npos);
  // Checks that the language also reaches the text composed from the address, not just the address
  // field.
  EXPECT_EQ(j.SHARE_URL_TEXT.find(e.IOS_STORE_URL), std::string::npos);
}

TEST(Define, DeploymentValuesHaveTheirDocumentedForms) {
  const Define d = Define::Build(en);
  struct Case {
    const char* member;
    // A reference into d, so d has to outlive the table of cases.
    const std::string& value;
    const char* form;
  };
  // Only the form is checked, so another value of the same form passes. A change in length does
  // not: the SDK key needs exactly 86 characters, the store id exactly 10 digits.
  const Case cases[] = {
      {"APP_ID", d.APP_ID, "[a-z]{1,20}"},
      {"IOS_STORE_ID", d.IOS_STORE_ID, "[0-9]{10}"},
      {"IMOBILE_PERTNER_ID", d.IMOBILE_PERTNER_ID, "[0-9]{5}"},
      {"IMOBILE_MEDIA_ID", d.IMOBILE_MEDIA_ID, "[0-9]{6}"},
      {"MEDIATION_SDK_KEY", d.MEDIATION_SDK_KEY, "[A-Za-z0-9_-]{86}"},
      {"SERVER_NOTICE_ROOT_URL", d.SERVER_NOTICE_ROOT_URL, "https?://[^ ]+/"},
      {"POLICY_URL", d.POLICY_URL, "https?://[^ ]+"},
      {"IOS_STORE_URL", d.IOS_STORE_URL, "https://[^ ]+id[0-9]{10}"},
      {"AN_STORE_URL", d.AN_STORE_URL, "https://[^ ]+\\?id=[a-z][a-z0-9_]*(\\.[a-z][a-z0-9_]*)+"},
  };
  // regex_match needs the whole value to fit the form; a match somewhere inside it is not enough.
  for (const Case& c : cases)
    EXPECT_TRUE(std::regex_match(c.value, std::regex(c.form))) << c.member << " = \"" << c.value << "\"";
}

TEST(Define, TheEnvironmentAndTheServerFlagOverrideTheServerRoot) {
  ::setenv("PELLUVIA_SERVER_ROOT", "http://notices.test:9000/base/", 1);
  // The environment is read when a table is built, so setting the variable just before Build is
  // enough.
  EXPECT_EQ(Define::Build(en).SERVER_NOTICE_URL, "http://notices.test:9000/base/?appid=" + Define::Build(en).APP_ID +
                                                     "&osname=android&version=5.0");
  Define::UseServerRoot("http://127.0.0.1:4000");  // the flag wins, and gets its final /
  EXPECT_EQ(Define::Build(en).SERVER_NOTICE_ROOT_URL, "http://127.0.0.1:4000/");
  // Both overrides outlast a Build call. They are undone before the default root is checked, and
  // leaving either in place would also change the tables that later tests build.
  Define::UseServerRoot("");
  ::unsetenv("PELLUVIA_SERVER_ROOT");
  EXPECT_EQ(Define::Build(en).SERVER_NOTICE_ROOT_URL, "http://127.0.0.1:8765/");
}

TEST(Define, TheLaunchTableIsBuiltOnceInTheLanguageChosenForIt) {
  Define::UseLanguage(en);
  // The address is kept to show that repeated calls return the same table. It is not used again
  // once another language has been chosen.
  const Define* first = &Define::Instance();
  EXPECT_EQ(first->APP_TITLE, "Pelluvia");
  EXPECT_EQ(&Define::Instance(), first);
  // Choosing a language again makes the next Instance call return a table in that language. It
  // also leaves Japanese selected for tests that run later in the same process.
  Define::UseLanguage(ja);
  EXPECT_EQ(Define::Instance().APP_TITLE, "ペルビア");
}

// The locale's language decides: Japanese for "ja", English for anything else or nothing.
TEST(Define, TheSystemLanguageComesFromTheLocale) {
  struct Case {
    // A null pointer means the variable is unset, which is a different case from a variable set to
    // an empty string.
    const char *lcAll, *lcMessages, *lang;
    SystemLanguage expected;
  };
  // The last three rows fix the precedence: LC_ALL beats LC_MESSAGES, which beats LANG. With
  // en_GB, ja_JP and ja_JP in that order the answer is English, although two of the three say
  // Japanese.
  const Case cases[] = {
      {nullptr, nullptr, "ja_JP.UTF-8", ja},
      {nullptr, nullptr, "ja", ja},
      {nullptr, nullptr, "en_US.UTF-8", en},
      {nullptr, nullptr, "fr_FR.UTF-8", en},
      {nullptr, nullptr, "C", en},
      {nullptr, nullptr, nullptr, en},
      {nullptr, nullptr, "", en},
      {nullptr, "ja_JP.UTF-8", "en_US.UTF-8", ja},
      {"en_GB.UTF-8", "ja_JP.UTF-8", "ja_JP.UTF-8", en},
      {"ja_JP.eucJP", nullptr, "en_US.UTF-8", ja},
  };
  const char* vars[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  // The values are copied because a later setenv or unsetenv may invalidate the pointer that
  // getenv returned.
  std::string saved[3];
  // Remembers whether the variable existed, since an unset one and an empty one would both be
  // saved as an empty string.
  bool had[3];
  for (int i = 0; i < 3; ++i) {
    const char* v = std::getenv(vars[i]);
    had[i] = v != nullptr;
    saved[i] = v ? v : "";
  }
  for (const Case& c : cases) {
    const char* values[] = {c.lcAll, c.lcMessages, c.lang};
    // All three variables are set or removed for each case, so nothing from the previous case or
    // the developer's shell can decide the result.
    for (int i = 0; i < 3; ++i) values[i] ? ::setenv(vars[i], values[i], 1) : ::unsetenv(vars[i]);
    EXPECT_EQ(LanguageFromEnvironment(), c.expected)
        << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " " << (c.lang ? c.lang : "-");
    EXPECT_EQ(Define::Build(LanguageFromEnvironment()).APP_TITLE, c.expected == ja ? "ペルビア" : "Pelluvia");
  }
  // Restores the process environment, removing the variables that were not set at the start.
  for (int i = 0; i < 3; ++i) had[i] ? ::setenv(vars[i], saved[i].c_str(), 1) : ::unsetenv(vars[i]);
}

}  // namespace
}  // namespace pelluvia
