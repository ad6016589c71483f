// Every on-screen button of the main scene through the one dispatcher, in the whole headless game:
// what each press records and does, and that nothing at all happens outside the idle state.
#include <functional>

#include "ads/AdManager.h"
#include "app/AppManager.h"
#include "platform/Camera.h"
#include "platform/render/UiTree.h"
#include "scene/game_fixture.h"
#include "ui/ButtonManager.h"

namespace pelluvia::test {
namespace {

using S = AppManager::STATE;

// Presses the buttons of the main scene by their object names and checks the page recorded, the
// action and the silence outside NORMAL. The large test goes through a table of cases in one
// running game: Settle brings it back to idle, the menu is opened if the case needs it, the press
// is tried in three busy states and then in NORMAL, and the case's own check follows. Settings
// such as the music and the sound carry over between cases. The smaller tests cover the ad
// overlay, menu fades, builds, languages and the camera.
class ButtonDispatch : public GameFixture {
 protected:
  World& W() { return game->world(); }
  AppManager& App() { return *W().FindObjectOfType<AppManager>(); }
  // The object of that name, shown or hidden; null when there is none (or it was destroyed).
  GameObject* Object(const std::string& name) {
    // Goes through the world's whole list, since Find passes over hidden objects. Destroyed ones
    // can still be in the list and are skipped.
    for (auto& o : W().objects())
      if (!o->destroyed() && o->name == name) return o.get();
    return nullptr;
  }
  bool Shown(const std::string& name) {
    GameObject* o = Object(name);
    return o && o->activeInHierarchy();
  }
  // Presses the scene's button of that name even when it is hidden (the pool buttons are shown
  // by the growth rules only); a name without a button goes to the dispatcher directly.
  void Press(const std::string& name) {
    GameObject* o = Object(name);
    // Null both for a missing object and for one that has no Button; either way the name goes to
    // ButtonManager, which is how no_such_button and, in a release build, test_suite are tried.
    Button* b = o ? o->GetComponent<Button>() : nullptr;
    if (b) b->Click();
    else W().FindObjectOfType<ButtonManager>()->OnButtonInput(name);
  }
  size_t Count(const std::string& kind) { return EventsOf(kind).size(); }
  size_t InterstitialRequests() {
    size_t n = 0;
    // The comparison adds 1 for a match and 0 for other ad events.
    for (auto& e : EventsOf("ad")) n += e["what"] == "inst_request";
    return n;
  }
  int Pellets() { return Dump()["pellets"].get<int>(); }
  std::string OpenedUrl() {
    auto urls = EventsOf("open_url");
    return urls.empty() ? "" : urls.back()["url"].get<std::string>();
  }
  // The object must exist and carry a Text, as neither pointer is checked.
  std::string Label(const std::string& name) { return Object(name)->GetComponent<Text>()->text; }
  void CloseAllDialogs() {
    while (!game->dialogs().open().empty()) game->dialogs().AnswerOldest(false);
  }
  // Back to idle with the menu closed and no panels, dialogs or overlays, for the next case.
  void Settle() {
    // Declines, so that a leftover dialog does not set off its action. Leaving watch mode may ask
    // for an interstitial a moment later, so a second of running follows, and dialogs are closed
    // again in case one opened meanwhile.
    CloseAllDialogs();
    App().SetWatchMode(false);
    Run("run 1");
    CloseAllDialogs();
    for (auto* p : W().FindObjectsOfType<Panel>()) W().Destroy(&p->gameObject());
    if (GameObject* menu = Object("menu_panel")) menu->SetActive(false);
    // Set after the run above, which could have changed the state itself. The events are emptied
    // last, so what the tidying recorded is not counted for the next case.
    App().state(S::NORMAL);
    Run("frames 1");
    events.clear();
  }
};

TEST_F(ButtonDispatch, EveryButtonActsOnlyWhenIdleAndRecordsItsPage) {
  Start();
  Run("run 1");
  const Define& d = Define::Instance();
  ASSERT_EQ(Label("bgm_label"), "BGM:1");
  ASSERT_EQ(Label("sound_label"), "Sound OFF");

  struct Case {
    std::string name;
    bool inMenu;  // pressed with the menu open
    std::function<void()> check;
  };
  const std::vector<Case> cases = {
      {"food", false, [this] { EXPECT_EQ(Pellets(), 1); }},
      {"water", false, [this] { EXPECT_EQ(App().state(), S::WATER_CHANGE); }},
      {"picture", false, [this] { EXPECT_EQ(App().state(), S::PICTURE); }},
      {"pool", false, [this] { EXPECT_EQ(App().state(), S::POOL_LV_UP); }},
      {"pool_reset", false, [this] { EXPECT_EQ(App().state(), S::POOL_LV_RESET); }},
      {"watch", false,
       [this] {
         EXPECT_FALSE(Shown("buttons"));
         EXPECT_FALSE(Shown("texts"));
         EXPECT_TRUE(Shown("watch_end"));
         EXPECT_EQ(App().state(), S::NORMAL) << "watch mode is not a state";
       }},
      {"watch_end", false,
       [this] {
         EXPECT_TRUE(Shown("buttons"));
         EXPECT_FALSE(Shown("watch_end"));
         Run("run 0.2");
         EXPECT_EQ(InterstitialRequests(), 1u) << "an interstitial is asked for on leaving watch mode";
       }},
      {"menu", false,
       [this] {
         EXPECT_TRUE(Shown("menu_panel"));
         // No frame has run since the press, so the fade is still at its start; 0.3 s later it is
         // complete.
         EXPECT_LT(Object("menu_card")->GetComponent<CanvasGroup>()->alpha, 0.01f) << "it fades in";
         Run("run 0.3");
         EXPECT_FLOAT_EQ(Object("menu_card")->GetComponent<CanvasGroup>()->alpha, 1);
       }},
      {"menu_close", true,
       [this] {
         EXPECT_TRUE(Shown("menu_panel")) << "it stays while fading out";
         EXPECT_TRUE(Shown("AdLoadCanvas"));
         EXPECT_EQ(InterstitialRequests(), 0u) << "the ad is asked for a moment later";
         // Times from the press: the ask has gone out and the overlay is gone by 0.2 s, and the
         // menu is hidden by 0.3 s.
         Run("run 0.2");
         EXPECT_EQ(InterstitialRequests(), 1u);
         EXPECT_EQ(Object("AdLoadCanvas"), nullptr) << "the overlay goes once the ask is answered";
         EXPECT_EQ(Object("ad_loading_dim"), nullptr);
         Run("run 0.1");
         EXPECT_FALSE(Shown("menu_panel"));
       }},
      {"name", true,
       [this] {
         Panel* panel = W().FindObjectOfType<Panel>();
         ASSERT_NE(panel, nullptr);
         // Its parent is Canvas and not the menu, because the menu is hidden within 0.3 s and
         // would take its children with it.
         EXPECT_EQ(panel->gameObject().transform.parent(), Object("Canvas"));
         Run("run 0.3");
         EXPECT_FALSE(Shown("menu_panel"));
       }},
      {"reset", true,
       [this, &d] {
         auto& open = game->dialogs().open();
         ASSERT_EQ(open.size(), 1u);
         EXPECT_EQ(open[0].kind, "choice");
         EXPECT_EQ(open[0].title, "");
         EXPECT_EQ(open[0].text, "Are you really sure you want to delete current " + d.DEFAULA_PLAYE_NAME +
                                     " and keep new one?");
         EXPECT_EQ(open[0].confirm, d.NORMAL_DIALOG_SELECT_TEXT_1);
         game->dialogs().AnswerOldest(false);
         EXPECT_EQ(App().state(), S::NORMAL) << "declining changes nothing";
         Press("reset");
         game->dialogs().AnswerOldest(true);
         EXPECT_EQ(App().state(), S::RESET);
         EXPECT_TRUE(Shown("menu_panel")) << "the menu is not closed";
         App().state(S::NORMAL);  // before the state machine reloads the scene
       }},
      {"quit", true,
       [this] {
         auto& open = game->dialogs().open();
         ASSERT_EQ(open.size(), 1u);
         EXPECT_EQ(open[0].text, "Quit Application?");
         game->dialogs().AnswerOldest(false);
         EXPECT_FALSE(W().quitRequested()) << "declining changes nothing";
         Press("quit");
         game->dialogs().AnswerOldest(true);
         // The request is recorded in the world and does not stop it here: the cases after this
         // one still run in the same game.
         EXPECT_TRUE(W().quitRequested());
       }},
      {"bgm", true,
       [this] {
         EXPECT_EQ(Label("bgm_label"), "BGM:2");
         // The label counts from 1 and the stored index from 0, so BGM:2 goes with 1.
         EXPECT_EQ(Dump()["prefs"]["CURRENT_BGM_INDEX_SAVE_KEY"], 1);
       }},
      {"sound", true,
       [this] {
         EXPECT_EQ(Label("sound_label"), "Sound ON") << "ON while muted";
         EXPECT_EQ(Dump()["prefs"]["CONFIG_SAVE_KEYSOUND"], 1);
       }},
      {"data_transfer_add", true,
       [this] {
         auto& open = game->dialogs().open();
         ASSERT_EQ(open.size(), 1u);
         EXPECT_EQ(open[0].text, "Do you want to save your current data and get save-code?");
         Run("run 0.3");
         EXPECT_TRUE(Shown("menu_panel")) << "the menu stays open";
       }},
      {"data_transfer_get", true,
       [this] {
         Panel* panel = W().FindObjectOfType<Panel>();
         ASSERT_NE(panel, nullptr);
         EXPECT_EQ(panel->gameObject().transform.parent(), Object("Canvas"));
         Run("run 0.3");
         EXPECT_FALSE(Shown("menu_panel"));
       }},
      {"review", true, [this, &d] { EXPECT_EQ(OpenedUrl(), d.AN_STORE_URL); }},
      {"other_apps", true, [this, &d] { EXPECT_EQ(OpenedUrl(), d.OTHER_APPS_URL); }},
      {"policy", true, [this, &d] { EXPECT_EQ(OpenedUrl(), d.POLICY_URL); }},
      {"option", true,
       [this] {
         auto& open = game->dialogs().open();
         ASSERT_EQ(open.size(), 1u) << "the statistics choice";
         EXPECT_EQ(open[0].kind, "choice");
         EXPECT_EQ(open[0].title, "Play statistics");
         EXPECT_NE(open[0].text.find("Now: sent."), std::string::npos) << open[0].text;
         EXPECT_EQ(open[0].confirm, "Send");
         game->dialogs().AnswerOldest(false);
         // Declining writes 1 and confirming writes 0, so the key holds the refusal. The second
         // press shows that the text follows the stored choice.
         EXPECT_EQ(Dump()["prefs"]["ANALYTICS_OPT_OUT"], 1);
         EXPECT_TRUE(Shown("menu_panel")) << "the menu stays open";
         Press("option");
         ASSERT_EQ(game->dialogs().open().size(), 1u);
         EXPECT_NE(game->dialogs().open()[0].text.find("Now: not sent."), std::string::npos);
         game->dialogs().AnswerOldest(true);
         EXPECT_EQ(Dump()["prefs"]["ANALYTICS_OPT_OUT"], 0);
         EXPECT_EQ(App().state(), S::NORMAL);
       }},
      {"test_suite", true, [] {}},
      {"no_such_button", false, [] {}},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settle();
    if (c.inMenu) {
      Press("menu");
      Run("run 0.3");
      events.clear();
    }
    // Taken before the presses, as there is no fixed expectation: after the bgm case, for one, the
    // label reads BGM:2 for the cases that follow.
    const std::string sound = Label("sound_label"), bgm = Label("bgm_label");
    const int pellets = Pellets();

    // Outside the idle state a press does nothing at all.
    for (S busy : {S::WAITING, S::WATER_CHANGE, S::DIE}) {
      // The state is set by hand and no frame runs before the checks, so the state machine does
      // not act on DIE or WATER_CHANGE. Clearing events afterwards drops the record of this change
      // itself.
      App().state(busy);
      events.clear();
      Press(c.name);
      // The call to front() is reached on failure alone, when the list has an entry; GoogleTest
      // does not evaluate the message of a check that passes.
      EXPECT_TRUE(events.empty()) << "state " << AppManager::StateName(busy) << ": " << events.front().dump();
      EXPECT_EQ(App().state(), busy);
      EXPECT_TRUE(game->dialogs().open().empty());
      EXPECT_EQ(Pellets(), pellets);
      EXPECT_EQ(Shown("menu_panel"), c.inMenu);
      EXPECT_EQ(Label("sound_label"), sound);
      EXPECT_EQ(Label("bgm_label"), bgm);
    }
    App().state(S::NORMAL);
    events.clear();

    Press(c.name);
    std::vector<std::string> expected;
    // Every case but food records a page named after the button, even no_such_button, which has no
    // object in the scene.
    if (c.name != "food") expected.push_back("/Button/" + c.name);
    EXPECT_EQ(Pages(), expected) << "the page comes before the action, and only once";
    // Counted before the check, which may open and answer dialogs of its own.
    const size_t dialogsBefore = game->dialogs().open().size();
    c.check();
    if (c.name == "test_suite" || c.name == "no_such_button") {
      EXPECT_EQ(dialogsBefore, 0u);
      EXPECT_EQ(App().state(), S::NORMAL);
      EXPECT_EQ(Count("open_url"), 0u);
      EXPECT_EQ(Shown("menu_panel"), c.inMenu);
    }
  }
}

// An ask nobody answers (no ad coordinator in the scene) is waited for a little, "Loading…" shown
// once the wait can be seen, and never longer than the overlay's life; taps are held back meanwhile.
TEST_F(ButtonDispatch, TheAdLoadingOverlayShowsOnlyAWaitThatCanBeSeen) {
  Start();
  Run("run 1");
  Settle();
  AdManager* ads = W().FindObjectOfType<AdManager>();
  ASSERT_NE(ads, nullptr);
  W().Destroy(&ads->gameObject());
  Run("run 0.1");
  Press("menu");
  Run("run 0.3");
  Press("menu_close");
  // Times since menu_close: at 0.15 s the overlay holds taps but shows no dimming, at 0.35 s the
  // dim and the text are up, and at 0.65 s the overlay is gone.
  Run("run 0.15");
  ASSERT_TRUE(Shown("AdLoadCanvas"));
  EXPECT_FALSE(Shown("ad_loading_dim")) << "not yet: most answers come sooner";
  // The point lies on the menu button, as the last check shows, so one hit test tells whether the
  // overlay is catching taps.
  EXPECT_EQ(HitTest(W(), {486, 830}).object, Object("AdLoadCanvas")) << "the menu button is held back";
  Run("run 0.2");
  EXPECT_TRUE(Shown("ad_loading_dim"));
  EXPECT_EQ(Object("ad_loading")->GetComponent<Text>()->text, "Loading…");
  Run("run 0.3");
  EXPECT_EQ(Object("AdLoadCanvas"), nullptr);
  EXPECT_NE(HitTest(W(), {486, 830}).object, nullptr);
  EXPECT_EQ(HitTest(W(), {486, 830}).object, Object("menu")) << "taps reach the buttons again";
}

TEST_F(ButtonDispatch, OpeningTheMenuWhileItFadesOutKeepsItOpen) {
  Start();
  Run("run 1");
  Settle();
  // Two frames are far less than the 0.3 s of the fade-out, so menu is pressed while the close is
  // still under way. A second of running then gives a late hide time to show itself.
  Run("press menu\nrun 0.5\npress menu_close\nframes 2\npress menu\nrun 1");
  ASSERT_TRUE(Shown("menu_panel")) << "the earlier close must not hide the menu opened over it";
  EXPECT_FLOAT_EQ(Object("menu_card")->GetComponent<CanvasGroup>()->alpha, 1);
  Run("press menu_close\nrun 1");
  EXPECT_FALSE(Shown("menu_panel")) << "a close after it still closes";
}

TEST_F(ButtonDispatch, TestButtonOnlyInDevelopmentBuilds) {
  for (bool dev : {false, true}) {
    SCOPED_TRACE(dev ? "development build" : "release build");
    Start({.dev = dev});
    Run("run 0.5\npress menu\nrun 0.5");
    EXPECT_EQ(Shown("test_suite"), dev);
    // Shown is false for a hidden button as well, so the object is looked up too.
    EXPECT_EQ(Object("test_suite") != nullptr, dev) << "a release build has no test button at all";
  }
}

TEST_F(ButtonDispatch, JapaneseLabelsAndTheirEnglishReplacements) {
  struct Case {
    SystemLanguage lang;
    std::string close, sound, rename;
  } cases[] = {
      {SystemLanguage::Japanese, "閉じる", "サウンド OFF", "名前を変える"},
      {SystemLanguage::English, "Close", "Sound OFF", "Rename"},
  };
  for (const Case& c : cases) {
    Start({.language = c.lang});
    Run("run 0.5\npress menu\nrun 0.5");
    auto texts = Dump()["texts"];
    EXPECT_EQ(texts["menu_close_label"], c.close);
    EXPECT_EQ(texts["sound_label"], c.sound);
    EXPECT_EQ(texts["name_label"], c.rename);
  }
}

TEST_F(ButtonDispatch, TheTankIsFittedToThePortraitScreen) {
  Start();
  Run("run 0.5");
  Camera* main = Camera::Main(W());
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->gameObject().name, "Main Camera");
  EXPECT_EQ(main->orthographicSize, 5);
  EXPECT_NE(W().Find("Background Color Camera"), nullptr);
  // Object also finds hidden objects, so null here means that there is no such camera at all.
  EXPECT_EQ(Object("Bg Camera"), nullptr);
  ASSERT_NE(Object("background"), nullptr);
  EXPECT_EQ(Object("background")->GetComponent<Sprite>()->picture, "background");
}

}  // namespace
}  // namespace pelluvia::test
