// The on-screen interface of the main scene: status texts, the button row, the watch-mode end
// button, the menu panel and the overlay and panel templates. Texts are written in Japanese;
// each fixed one carries its English replacement.
#include <algorithm>

#include "online/DataTransferCodeInputPanel.h"
#include "online/DataTransferManager.h"
#include "scenes/CreatureTemplates.h"
#include "scenes/SceneParts.h"
#include "ui/UiElement.h"
#include "ui/AdLoadCanvas.h"
#include "ui/AnalyticsChoice.h"
#include "ui/AlphaTween.h"
#include "ui/ButtonManager.h"
#include "ui/SafeAreaFitter.h"
#include "ui/StatusGauge.h"
#include "ui/TextLocalizer.h"
#include "ui/WorldFollower.h"

namespace pelluvia {

namespace {
constexpr Color kInk{1, 1, 1, 1};
constexpr Color kRow{1, 1, 1, 0.16f};
constexpr Color kCard{0.05f, 0.13f, 0.2f, 0.9f};
constexpr float kMenuFade = 0.25f;  // seconds; the panel hides this long after a close
constexpr int kMenuFontSize = 24;   // every row's; a label too long for its row shrinks to fit

Text& AddText(GameObject& o, const std::string& japanese, int fontSize, TextAlign align = TextAlign::Center) {
  auto& t = o.AddComponent<Text>();
  t.fontSize = fontSize;
  t.color = kInk;
  t.align = align;
  t.Set(japanese);
  return t;
}

// A fixed text with its English replacement.
Text& AddLocalText(GameObject& o, const std::string& japanese, const std::string& english, int fontSize) {
  Text& t = AddText(o, japanese, fontSize);
  o.AddComponent<TextLocalizer>(english);
  return t;
}

GameObject& StatusText(World& world, const char* name, GameObject* parent, Vec2 centre) {
  GameObject& o = UiElement(world, name, parent, centre, {250, 40});
  // A long size (a clock set years ahead) shrinks on its row rather than wrap over the row below.
  AddText(o, "", 28, TextAlign::Left).fit = TextFit::Shrink;
  return o;
}

// A value with its icon in front: the icon takes the left of the slot, the text the rest.
GameObject& StatusGaugeText(World& world, const char* name, GameObject* parent, Vec2 centre, const char* picture) {
  constexpr float kIcon = 30, kGap = 8, kSlot = 250;
  GameObject& o = UiElement(world, name, parent, {centre.x + (kIcon + kGap) / 2, centre.y}, {kSlot - kIcon - kGap, 40});
  Text& value = AddText(o, "", 28, TextAlign::Left);
  GameObject& i = UiElement(world, std::string(name) + "_icon", parent,
                            {centre.x - kSlot / 2 + kIcon / 2, centre.y + 1}, {kIcon, kIcon});
  auto& icon = i.AddComponent<Image>();
  icon.picture = picture;
  auto& gauge = o.AddComponent<StatusGauge>();
  gauge.value = &value;
  gauge.icon = &icon;
  gauge.picture = picture;
  return o;
}

void BindTo(GameObject& button, ButtonManager& dispatcher, const std::string& name) {
  button.AddComponent<Button>().onClick = [&dispatcher, name] { dispatcher.OnButtonInput(name); };
}

// A round glass button with a line icon.
GameObject& IconButton(World& world, const char* name, GameObject* parent, Vec2 centre, ButtonManager& dispatcher) {
  GameObject& b = UiElement(world, name, parent, centre, {96, 96});
  b.AddComponent<Image>().picture = std::string("btn_") + name;
  BindTo(b, dispatcher, name);
  return b;
}

// A labelled button; the label lives on a child "<name>_label" so its text never shadows the
// status texts of the same name.
struct Labelled {
  GameObject* button;
  Text* label;
};
Labelled TextButton(World& world, const char* name, GameObject* parent, Vec2 centre, Vec2 size,
                    const std::string& japanese, const std::string& english, int fontSize = 24) {
  GameObject& b = UiElement(world, name, parent, centre, size);
  auto& face = b.AddComponent<Image>();
  face.color = kRow;
  face.cornerRadius = size.y / 2;
  GameObject& l = UiElement(world, std::string(name) + "_label", &b, {0, 0}, size);
  Text& text = english.empty() ? AddText(l, japanese, fontSize) : AddLocalText(l, japanese, english, fontSize);
  text.shadow = false;
  text.fit = TextFit::Shrink;
  return {&b, &text};
}

// The overlay put up while an interstitial is asked for: the game dims and says it is loading.
GameObject* MakeAdLoadCanvas(World& world) {
  GameObject& o = UiElement(world, "AdLoadCanvas", world.Find("Canvas"), {0, 0}, {540, 960});
  o.GetComponent<UiRect>()->blocksPointer = true;
  GameObject& dim = UiElement(world, "ad_loading_dim", &o, {0, 0}, {540, 960});
  dim.AddComponent<Image>().color = {0, 0, 0, 0.45f};
  GameObject& l = UiElement(world, "ad_loading", &dim, {0, 0}, {400, 60});
  AddLocalText(l, "読み込み中…", "Loading…", 30);
  dim.SetActive(false);
  o.AddComponent<AdLoadCanvas>().picture = &dim;
  return &o;
}

struct MenuRow {
  const char* name;
  const char* japanese;
  const char* english;
  int column;  // -1 left, 0 full width, 1 right
};

// The menu: a dim layer over the tank and a card of rounded rows, each fading on its own tween.
// A press on the dim layer, like Escape, closes it as its close row does.
void BuildMenu(World& world, SceneRefs& refs, GameObject& parent, ButtonManager& dispatcher) {
  GameObject& panel = UiElement(world, "menu_panel", &parent, {0, 0}, {540, 960});
  panel.AddComponent<KeyAnswers>("", "menu_close");
  refs.menuPanel = &panel;
  dispatcher.menuPanel = &panel;

  GameObject& dim = UiElement(world, "menu_dim", &panel, {0, 0}, {540, 960});
  dim.GetComponent<UiRect>()->blocksPointer = true;
  dim.AddComponent<Image>().color = {0, 0.02f, 0.05f, 0.55f};
  BindTo(dim, dispatcher, "menu_close");
  dispatcher.menuPanelUTList.push_back(&dim.AddComponent<AlphaTween>(0.0f, 1.0f, kMenuFade, Ease::OutQuad));

  GameObject& card = UiElement(world, "menu_card", &panel, {0, -20}, {480, 760});
  card.GetComponent<UiRect>()->blocksPointer = true;
  auto& cardFace = card.AddComponent<Image>();
  cardFace.color = kCard;
  cardFace.cornerRadius = 28;
  dispatcher.menuPanelUTList.push_back(&card.AddComponent<AlphaTween>(0.0f, 1.0f, kMenuFade, Ease::OutCubic));

  GameObject& title = UiElement(world, "menu_title", &card, {0, -330}, {400, 50});
  AddLocalText(title, "メニュー", "Menu", 32).bold = true;

  // Labels of the music, sound and light rows are written by their owners. The test row is laid
  // out only in a development build, so a normal one has no gap where it would sit.
  ISystem* system = world.services().system;
  const bool dev = system && system->isDevelopmentBuild();
  const MenuRow rows[] = {
      {"name", "名前を変える", "Rename", 0},
      {"bgm", "BGM:1", "", -1},
      {"sound", "サウンド OFF", "", 1},
      {"light", "ライト:1", "", -1},
      {"option", "オプション", "Options", 1},
      {"data_transfer_add", "引き継ぎコード発行", "Get save-code", 0},
      {"data_transfer_get", "引き継ぎコード入力", "Enter save-code", 0},
      {"review", "レビューを書く", "Write a review", -1},
      {"other_apps", "ほかのアプリ", "Other apps", 1},
      {"policy", "プライバシーポリシー", "Privacy policy", 0},
      {"test_suite", "テスト", "Test suite", 0},
      {"reset", "リセット", "Reset", -1},
      {"quit", "終了", "Quit", 1},
      {"menu_close", "閉じる", "Close", 0},
  };
  int lines = 0;
  for (const MenuRow& row : rows)
    if (row.column != -1 && (dev || std::string(row.name) != "test_suite")) ++lines;
  const float top = -260, bottom = 332;  // centres of the first and the last line on the card
  const float step = std::min(74.0f, (bottom - top) / static_cast<float>(lines - 1));
  float y = top;
  for (const MenuRow& row : rows) {
    const std::string name = row.name;
    const bool laidOut = dev || name != "test_suite";  // otherwise built for the dispatcher, then removed
    const bool half = row.column != 0;
    Vec2 centre{half ? row.column * 108.0f : 0.0f, laidOut ? y : 0.0f};
    Vec2 size{half ? 204.0f : 420.0f, 60};
    Labelled b = TextButton(world, row.name, &card, centre, size, row.japanese, row.english, kMenuFontSize);
    if (name == "light") {
      // Its owner relabels it when it starts; until then the first mode, in the player's language.
      if (system && system->language() != SystemLanguage::Japanese) b.label->Set("Light:1");
      // The light row belongs to the light modes (bound by their part); not the dispatcher's.
      b.button->AddComponent<Button>();
      refs.lightButton = b.button;
      refs.lightButtonText = b.label;
    } else {
      BindTo(*b.button, dispatcher, name);
    }
    if (name == "option") {
      // The dispatcher records the row's page; what it shows is the scene's: the statistics choice.
      Button* button = b.button->GetComponent<Button>();
      button->onClick = [record = button->onClick, w = &world] {
        record();
        AnalyticsChoice::Ask(*w);
      };
    }
    if (name == "bgm") dispatcher.bgmConfigButtonText = b.label;
    if (name == "sound") dispatcher.soundConfigButtonText = b.label;
    if (name == "quit") dispatcher.quitButton = b.button;
    if (name == "test_suite") dispatcher.testSuiteButton = b.button;
    if (laidOut && row.column != -1) y += step;
  }
}
}  // namespace

void BuildUi(World& world, SceneRefs& refs) {
  refs.adLoadCanvasPrefab = MakeAdLoadCanvas;
  refs.codeInputPanelPrefab = DataTransferCodeInputPanelPrefab;
  // The save transfer is reached from the menu's two code rows.
  world.CreateObject("DataTransferManager").AddComponent<DataTransferManager>().codeInputPanelPrefab =
      refs.codeInputPanelPrefab;

  GameObject& canvas = UiElement(world, "Canvas", nullptr, {270, 480}, {540, 960});
  refs.uiCanvas = &canvas;
  // Everything the player reads or presses stays clear of notches and rounded corners.
  GameObject& safe = UiElement(world, "safe_area", &canvas, {0, 0}, {540, 960});
  safe.AddComponent<SafeAreaFitter>();

  GameObject& texts = UiElement(world, "texts", &safe, {0, 0}, {540, 960});
  refs.texts = &texts;
  refs.dayText = &StatusText(world, "day", &texts, {-118, -440});
  refs.sizeText = &StatusText(world, "size", &texts, {120, -440});
  refs.foodText = &StatusGaugeText(world, "food", &texts, {-118, -400}, "status_food");
  refs.waterText = &StatusGaugeText(world, "water", &texts, {120, -400}, "status_water");
  refs.nameText = &UiElement(world, "name", &safe, {0, -300}, {320, 40});
  AddText(*refs.nameText, "", 28).fit = TextFit::Ellipsis;  // one line, however long the name
  refs.nameText->AddComponent<WorldFollower>().targetName = "player";  // the creature

  auto& dispatcher = world.CreateObject("ButtonManager").AddComponent<ButtonManager>();
  dispatcher.adLoadCanvasPrefab = refs.adLoadCanvasPrefab;
  dispatcher.nameInputPanelPrefab = MakeNamePanel;

  GameObject& buttons = UiElement(world, "buttons", &safe, {0, 0}, {540, 960});
  refs.buttons = &buttons;
  const char* row[] = {"food", "water", "picture", "watch", "menu"};
  for (int i = 0; i < 5; ++i) IconButton(world, row[i], &buttons, {-216.0f + 108.0f * i, 350}, dispatcher);
  refs.poolButton = TextButton(world, "pool", &buttons, {-130, 240}, {230, 64}, "水槽を大きくする", "Bigger tank").button;
  BindTo(*refs.poolButton, dispatcher, "pool");
  refs.poolResetButton = TextButton(world, "pool_reset", &buttons, {130, 240}, {230, 64}, "水槽を戻す", "Reset tank").button;
  BindTo(*refs.poolResetButton, dispatcher, "pool_reset");

  refs.watchEndButton = &IconButton(world, "watch_end", &safe, {216, 350}, dispatcher);
  refs.watchEndButton->SetActive(false);

  BuildMenu(world, refs, safe, dispatcher);
}

}  // namespace pelluvia
