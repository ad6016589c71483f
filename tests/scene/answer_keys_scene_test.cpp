// Enter confirms and Escape refuses on every dialog and panel, headless as in the window; Escape
// and a press beside the menu card close the menu; the name field keeps the server's limit.
#include "online/ServerNoticeDialog.h"
#include "platform/Widgets.h"
#include "rules/NameRules.h"
#include "scene/game_fixture.h"

namespace pelluvia::test {
namespace {

// Presses Enter and Escape by script against a running headless game and checks what follows in
// panels, stored texts and recorded events. SetUp answers both welcome dialogs and then empties
// events, so a test's event counts start at zero. Within a test the game runs on from one key to
// the next, so names, menu state and events carry over and the order of the steps matters.
class AnswerKeys : public GameFixture {
 protected:
  void SetUp() override {
    Start();
    Run("frames 30\nanswer yes\nanswer yes\nrun 1");
    events.clear();  // what the launch itself asked (the ad-type record) is not the panels'
  }
  bool Shown(const std::string& name) {
    GameObject* o = game->world().Find(name);
    return o && o->activeInHierarchy();
  }
  bool PanelOpen() { return !game->world().FindObjectsOfType<Panel>().empty(); }
};

TEST_F(AnswerKeys, OnTheNamePanel) {
  struct Case {
    const char* key;
    const char* name;  // stored afterwards
  };
  // Escape comes first because both cases share one game: it must leave the default Jellyfish,
  // while Enter stores Yura. In the other order the refusal would find Yura already stored and
  // prove nothing.
  for (const Case& c : {Case{"escape", "Jellyfish"}, Case{"enter", "Yura"}}) {
    Run("press menu\nrun 0.5\npress name\nrun 0.5\ntype Yura");
    ASSERT_TRUE(PanelOpen());
    Run(std::string("key ") + c.key + "\nframes 2");
    EXPECT_FALSE(PanelOpen()) << c.key;
    EXPECT_EQ(TextOf("name"), c.name) << c.key;
  }
}

TEST_F(AnswerKeys, OnTheCodePanel) {
  Run("press menu\nrun 0.5\npress data_transfer_get\nrun 0.5\ntype ABCDE\nkey escape\nframes 2");
  EXPECT_FALSE(PanelOpen());
  EXPECT_TRUE(EventsOf("http").empty()) << "refused: nothing is sent";
  Run("press menu\nrun 0.5\npress data_transfer_get\nrun 0.5\ntype ABCDE\nkey enter\nframes 2");
  EXPECT_FALSE(PanelOpen());
  // The events of the refused attempt were not cleared, so a count of 1 belongs to Enter alone.
  ASSERT_EQ(EventsOf("http").size(), 1u);
  EXPECT_NE(EventsOf("http")[0]["url"].get<std::string>().find("&code=ABCDE"), std::string::npos);
}

TEST_F(AnswerKeys, OnTheNoticeDialog) {
  serverNoticeData notice;
  notice.id = "n1";
  notice.text = "A new tank light";
  notice.link_url = "https://example.org/news";
  ServerNoticeDialog::Show(game->world(), notice);
  Run("frames 2\nkey escape\nframes 2");
  EXPECT_FALSE(PanelOpen());
  EXPECT_TRUE(EventsOf("open_url").empty());
  ServerNoticeDialog::Show(game->world(), notice);
  Run("frames 2\nkey enter\nframes 2");
  EXPECT_FALSE(PanelOpen());
  ASSERT_EQ(EventsOf("open_url").size(), 1u);
  EXPECT_EQ(EventsOf("open_url")[0]["url"], "https://example.org/news");
}

TEST_F(AnswerKeys, OnDialogsAndTheMenu) {
  Run("press menu\nrun 0.5\npress quit\nframes 1");
  ASSERT_EQ(Dump()["dialogs"].size(), 1u);
  // Two layers are open here, the quit dialog over the menu. The first Escape takes the dialog
  // alone, and it takes a second one to close the menu.
  Run("key escape");
  EXPECT_TRUE(Dump()["dialogs"].empty()) << "refused";
  EXPECT_FALSE(game->world().quitRequested());
  EXPECT_TRUE(Shown("menu_panel"));
  Run("key escape\nrun 0.5");
  EXPECT_FALSE(Shown("menu_panel")) << "Escape closes the menu";
  Run("run 1\npress menu\nrun 0.5\npress menu_dim\nrun 0.5");
  EXPECT_FALSE(Shown("menu_panel")) << "a press beside the card closes it";
  Run("run 1\nkey enter\nkey escape");  // nothing open: the keys do nothing
  EXPECT_FALSE(Shown("menu_panel"));
}

TEST_F(AnswerKeys, TheNameFieldKeepsTheServersLimit) {
  Run("press menu\nrun 0.5\npress name\nrun 0.5");
  std::string longName;
  // One ク takes three bytes in UTF-8, so 70 of them make 210 bytes; the limit is counted in
  // characters, not bytes.
  for (int i = 0; i < 70; ++i) longName += "ク";
  Run("type " + longName + "\nkey enter\nframes 2");
  EXPECT_EQ(rules::CountCharacters(TextOf("name")), rules::kMaxNameCharacters);
}

}  // namespace
}  // namespace pelluvia::test
