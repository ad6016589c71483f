// The ads of the whole game in the headless back end, served by a stand-in for the maker's server:
// the ad-type record's rules, the coordinator's counts, the adapters, and the ad layer's house ads
// on screen (banner strip, interstitial, dialog ad), or nothing at all without them.
#include <fstream>
#include <sstream>

#include "ads/AdManager.h"
#include "ads/IMobileBanner.h"
#include "ads/IMobileInterstitial.h"
#include "ads/IMobileNativeAd.h"
#include "game_fixture.h"
#include "support/Picture.h"
#include "unit/fake_maker_server.h"

namespace pelluvia::test {
namespace {

// Lies just inside the strip, whose top edge is at 910/960, about 0.948, so the mean taken over it
// picks up no pixels from above the banner.
const Region kStrip{0.05, 0.955, 0.95, 0.995};  // the bottom 50 of 960 canvas pixels

// Opened as binary so that the PNG reaches the server's reply unchanged. A path that cannot be
// opened gives an empty string, not an error.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Fixture that points the game at a server of its own. A test sets the replies first, then starts
// the game through StartServed or Born, drives it with script lines and judges the outcome from
// the "ad" events, the dump's "ads" part or the pixels of a screenshot.
class AdsScene : public GameFixture {
 protected:
  void SetUp() override {
    server.Set("/pic.png", {200, FileBytes(std::string(PELLUVIA_SOURCE_ASSET_DIR) + "/Sprites/pelluvia.png"), "image/png"});
  }
  // Two house ads, the first with a picture.
  void PublishTwo(const std::string& firstLink = "https://example.org/tidepool") {
    // The order matters to the tests: the banner starts with "tide" and moves on to "moon". Only
    // "tide" has a picture, fetched from this same server, so the two ads cover both layouts.
    server.Set("/houseAds_index",
               {200, nlohmann::json::array({{{"id", "tide"},
                                             {"title", "Tide Pool: a reef in your pocket"},
                                             {"text", "Our new aquarium game"},
                                             {"link_url", firstLink},
                                             {"image_url", server.Root() + "pic.png"}},
                                            {{"id", "moon"},
                                             {"title", "月の海"},
                                             {"text", "夜の海を眺めるアプリ"},
                                             {"link_url", "https://example.org/moon"},
                                             {"image_url", ""}}})
                         .dump()});
  }
  void StartServed(GameOptions o = {}) {
    // Overrides whatever server the options named, so no test in this fixture can start against
    // another one by way of its options.
    o.server = server.Root();
    Start(o);
  }
  // A first launch with its two dialogs answered, settled.
  void Born(GameOptions o = {}) {
    StartServed(o);
    Run("frames 30\nanswer yes\nanswer yes\nrun 1");
  }
  World& W() { return game->world(); }
  // Looks the manager up on each call, because a relaunch or a reset builds a new scene. It
  // dereferences the result unchecked, so call it only once the main scene has its manager.
  AdManager& Ads() { return *W().FindObjectOfType<AdManager>(); }
  // In this part of the dump "banner" and "interstitial" are null while nothing is showing,
  // whereas "native" is a list that is then empty.
  nlohmann::json Shown() { return Dump()["ads"]; }
  // Counts since the last events.clear(), so a test that wants only the effect of one step clears
  // the events just before it.
  size_t Reported(const std::string& what) {
    size_t n = 0;
    for (auto& e : EventsOf("ad")) n += e["what"] == what;
    return n;
  }
  // Keeps the order of opening, so back() is the latest address.
  std::vector<std::string> OpenedUrls() {
    std::vector<std::string> urls;
    for (auto& e : EventsOf("open_url")) urls.push_back(e["url"]);
    return urls;
  }
  // Mean brightness of the banner's place in a fresh screenshot. The tests take under 60 as the
  // dark banner and over 80 as bare sand; the gap between keeps small drawing changes from
  // flipping a verdict.
  double StripLuma() {
    const std::string path = dir_.string() + "/strip.png";
    Run("shot " + path);
    ::Picture shot(path);
    EXPECT_TRUE(shot.ok());
    return shot.Mean(kStrip).Luma();
  }

  FakeMakerServer server;
};

// Each case starts a new game against its own record and then asks for a dialog ad. Only a usable
// object with an empty dialogad_type turns it off; the same field inside an array cannot be
// mapped, so the default applies and the ad is created.
TEST_F(AdsScene, TheAdTypeRecordSwitchesOnlyTheDialogAdAndAnUnusableOneIsTheDefault) {
  struct Case {
    const char* what;
    FakeMakerServer::Reply reply;
    bool dialogAd;
  } cases[] = {
      {"no record (404)", {404, "not found", "text/plain"}, true},
      {"an empty object", {200, "{}"}, true},
      {"an empty array", {200, "[]"}, true},
      {"an array of objects, unmappable", {200, R"([{"dialogad_type":""}])"}, true},
      {"a number for a text, unmappable", {200, R"({"dialogad_type":5})"}, true},
      {"not json", {200, "<html>busy</html>", "text/html"}, true},
      {"dialog ad switched off", {200, R"({"dialogad_type":""})"}, false},
      {"another network named", {200, R"({"dialogad_type":"native","banner_type":"other"})"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server.Set("/adType_index", c.reply);
    StartServed();
    Run("frames 30");
    ASSERT_TRUE(Ads().initEnd);
    EXPECT_NE(Ads().maxBanner, nullptr) << "the banner exists whatever the record";
    EXPECT_NE(Ads().maxInst, nullptr);
    // Drops the start-up's ad events, so the single one expected below can only come from the
    // request that follows.
    events.clear();
    Ads().ShowDilaogAd(100);
    ASSERT_EQ(EventsOf("ad").size(), 1u);
    EXPECT_EQ(EventsOf("ad")[0]["created"], c.dialogAd);
  }
}

// Nine requests with a count of 3: the third, sixth and ninth show, which spells --S--S--S. The
// counter is back at 0 afterwards because the ninth request was itself a showing one.
TEST_F(AdsScene, ShowInstWithACountOfThreeShowsOnEveryThirdRequest) {
  PublishTwo();
  Born();
  std::string pattern;
  for (int i = 0; i < 9; ++i) {
    // A showing is recognised by the event count growing during this round, not by what is on
    // screen.
    const size_t before = Reported("interstitial_show");
    Ads().ShowInst(3, 0);
    Run("frames 3");
    pattern += Reported("interstitial_show") > before ? 'S' : '-';
    // Closes the interstitial and gives the next one frames to load; otherwise a later showing
    // request could find none ready and be skipped, which would break the pattern.
    if (!Shown()["interstitial"].is_null()) Run("key escape\nframes 3");
  }
  EXPECT_EQ(pattern, "--S--S--S");
  EXPECT_EQ(Reported("interstitial_hidden"), 3u);
  EXPECT_EQ(Ads().interstitialShowCount, 0);
}

TEST_F(AdsScene, AnInterstitialWaitsItsDelayAndOneStillLoadingIsSkipped) {
  PublishTwo();
  Born();
  // A count of 1 shows on every request, which leaves the delay as the only thing holding it back:
  // absent after 0.4 s, present after 0.6 s.
  Ads().ShowInst(1, 0.5f);
  Run("run 0.4");
  EXPECT_TRUE(Shown()["interstitial"].is_null());
  Run("run 0.2");
  EXPECT_FALSE(Shown()["interstitial"].is_null());
  // Asked again while the next one loads (its answer comes on the next frame): skipped, not queued.
  Run("press ad_close");
  // Calls the adapter directly, past ShowInst's count and delay, so that the request falls before
  // the next ad has loaded.
  Ads().maxInst->Show();
  Run("frames 2");
  EXPECT_EQ(Reported("interstitial_show"), 1u);
  EXPECT_TRUE(Shown()["interstitial"].is_null());
}

TEST_F(AdsScene, HidingTheBannerBeforeTheRecordArrivesHidesNothing) {
  PublishTwo();
  StartServed();
  // The first frame of the main scene: the record has been asked for, not answered.
  while (!W().FindObjectOfType<AdManager>()) Run("frames 1");
  // Guards the premise: once the record has been handled there would be a banner to hide, and the
  // test would check something else.
  ASSERT_FALSE(Ads().initEnd);
  Ads().HideBanner();
  Run("frames 30");
  // The early hide is not remembered either: the banner made afterwards shows the first ad as
  // usual.
  EXPECT_EQ(Reported("banner_hide"), 0u);
  EXPECT_EQ(Shown()["banner"]["ad"], "tide");
}

TEST_F(AdsScene, TheBannerTakesTheNextAdEveryHalfMinute) {
  PublishTwo();
  Born();
  EXPECT_EQ(Shown()["banner"]["ad"], "tide");
  // Half a minute plus a margin, and well short of the time for a second change.
  Run("run 30.5");
  EXPECT_EQ(Shown()["banner"]["ad"], "moon");
  EXPECT_FALSE(Shown()["banner"]["picture"]) << "an ad without a picture shows its words only";
}

// Calls SetNativeAd twice on one hand-placed panel, first with the default type and then with
// another. The second call deactivates the panel and empties the list, so the manager holds no
// pointer to it any longer.
TEST_F(AdsScene, ANativeAdTypeOfAnotherNetworkPutsTheScenesNativePanelsAway) {
  Born();
  GameObject& panel = W().CreateObject("placed_native_panel");
  Ads().imobileNativeAdObjList = {&panel};
  Ads().SetNativeAd();
  EXPECT_TRUE(panel.activeSelf()) << "\"imobile\" keeps them";
  Ads().adTypeData.nativead_type = "other";
  Ads().SetNativeAd();
  EXPECT_FALSE(panel.activeSelf());
  EXPECT_TRUE(Ads().imobileNativeAdObjList.empty());
}

// InitBanner does nothing when a banner exists, while InitInst adds another adapter each time and
// points maxInst at the newer one. The older adapter stays in the scene, hence the count of two.
TEST_F(AdsScene, InitBannerTwiceMakesOneBannerAndInitInstTwiceTwoInterstitials) {
  PublishTwo();
  Born();
  MaxInterstitial* first = Ads().maxInst;
  Ads().InitBanner();
  Ads().InitInst();
  Run("frames 3");
  EXPECT_EQ(W().FindObjectsOfType<MaxBanner>().size(), 1u);
  EXPECT_EQ(W().FindObjectsOfType<MaxInterstitial>().size(), 2u);
  EXPECT_NE(Ads().maxInst, first) << "the second is kept";
  EXPECT_EQ(Reported("banner_create"), 1u);
}

TEST_F(AdsScene, PublishedHouseAdsFillTheBannerTheInterstitialAndTheDialogAd) {
  PublishTwo();
  Born({.language = SystemLanguage::Japanese});
  auto shown = Shown();
  EXPECT_EQ(shown["banner"]["title"], "Tide Pool: a reef in your pocket");
  EXPECT_EQ(shown["banner"]["badge"], "広告");
  EXPECT_TRUE(shown["banner"]["picture"]);
  EXPECT_LT(StripLuma(), 60) << "the dark strip over the sand";

  // The menu's close brings an interstitial; its corner button, Escape and "more" each end it.
  for (const char* end : {"press ad_close", "key escape", "press ad_open"}) {
    // The menu is opened and closed anew for each way out, since each one ends the interstitial it
    // is tried on.
    SCOPED_TRACE(end);
    Run("press menu\nrun 0.5\npress menu_close\nrun 0.3");
    ASSERT_FALSE(Shown()["interstitial"].is_null());
    Run(std::string(end) + "\nframes 2");
    EXPECT_TRUE(Shown()["interstitial"].is_null());
  }
  EXPECT_EQ(Reported("interstitial_hidden"), 3u);
  EXPECT_EQ(OpenedUrls().size(), 1u) << "only the button that says so opens the ad";

  Run("press ad_banner");
  EXPECT_EQ(OpenedUrls().back(), "https://example.org/tidepool");

  // A later launch without a notice brings the dialog ad: the title whole, typed in.
  Run("clock +1d\nrelaunch\nrun 5");  // the whole title takes its time to type
  shown = Shown();
  ASSERT_EQ(shown["native"].size(), 1u) << shown.dump();
  EXPECT_EQ(shown["native"][0]["sponsored"], "PR");
  // Which of the two ads the dialog draws is left open, but the title must be complete: one cut
  // short or still being typed fails.
  const std::string title = shown["native"][0]["title"];
  EXPECT_TRUE(title == "Tide Pool: a reef in your pocket" || title == "月の海") << title;
  Run("press ad_image");
  EXPECT_EQ(Reported("native_click"), title == "月の海" ? 0u : 1u);
  Run("panel close\nframes 2");
  EXPECT_TRUE(Shown()["native"].empty());
}

TEST_F(AdsScene, ADialogAdWithoutAPictureKeepsToItsWordsAndShowsItsTitleWhole) {
  const std::string title = "Tide Pool: a reef in your pocket, and a long way to the sea";
  // A single ad, so there is no doubt which one the dialog shows.
  server.Set("/houseAds_index", {200, nlohmann::json::array({{{"id", "reef"},
                                                               {"title", title},
                                                               {"text", "Our new aquarium game"},
                                                               {"link_url", "https://example.org/tidepool"},
                                                               {"image_url", ""}}})
                                          .dump()});
  Born();
  // At 7 frames of 1/60 s a letter, the pace checked in the native panel test below, this title's
  // 59 characters need 413 frames, about 6.9 s. The 7 s leave little to spare, so a longer title
  // needs a longer run.
  Run("clock +1d\nrelaunch\nrun 1\nanswer yes\nrun 7");  // the growth message answered; the title typed in
  const auto shown = Shown();
  ASSERT_EQ(shown["native"].size(), 1u) << shown.dump();
  EXPECT_FALSE(shown["native"][0]["picture"]);
  EXPECT_EQ(shown["native"][0]["title"], title);
  // Where an empty grey box stood, above the title, the card itself.
  const std::string path = dir_.string() + "/dialog_ad.png";
  Run("shot " + path);
  ::Picture shot(path);
  ASSERT_TRUE(shot.ok());
  // The card is nearly white, so a grey placeholder left in this area would push the share of
  // bright pixels below 95 %.
  EXPECT_GT(shot.ShareBrighterThan({0.3, 0.31, 0.85, 0.35}, 240), 0.95);
  // The words are the tap target.
  Run("press ad_image");
  EXPECT_EQ(Reported("native_click"), 1u);
  EXPECT_EQ(OpenedUrls().back(), "https://example.org/tidepool");
}

TEST_F(AdsScene, TheBannerStaysOutOfTheSharedPictureOfTheTank) {
  PublishTwo();
  Born();
  // Without a banner on screen, a shared picture free of it would prove nothing.
  ASSERT_LT(StripLuma(), 60) << "the banner is on screen";
  Run("press picture");
  // Steps frame by frame until the picture-taking state is over, at most 120 frames, so that the
  // file is read only after the game has finished with it.
  for (int i = 0; i < 120 && States().back() != "NORMAL"; ++i) Run("frames 1");
  ::Picture shared((dir_ / "screenShotNormal.png").string());
  ASSERT_TRUE(shared.ok());
  EXPECT_GT(shared.Mean(kStrip).Luma(), 80) << "the sand under the banner, not the banner";
  EXPECT_LT(StripLuma(), 60) << "and the banner is still on screen";
}

TEST_F(AdsScene, WithoutHouseAdsTheScreenShowsNoAdFurnitureAtAll) {
  server.Set("/houseAds_index", {200, "[]"});
  Born();
  // Gives both remaining kinds their occasion: closing the menu asks for an interstitial, and the
  // launch a day later asks for a dialog ad. Their absence then comes from the empty list and not
  // from never being asked for.
  Run("press menu\nrun 0.5\npress menu_close\nrun 1\nclock +1d\nrelaunch\nrun 4");
  const auto shown = Shown();
  EXPECT_TRUE(shown["banner"].is_null());
  EXPECT_TRUE(shown["interstitial"].is_null());
  EXPECT_TRUE(shown["native"].empty());
  EXPECT_GT(Reported("dialog_ad"), 0u) << "the dialog ad was asked for and found nothing to show";
  // An ad_banner object may exist, but it must not be active in the scene.
  for (auto& o : W().objects()) EXPECT_FALSE(o->activeInHierarchy() && o->name == "ad_banner");
  // The growth message dims the whole tank; the sand is seen bright once it is answered.
  Run("answer yes\nframes 2");
  // A dialog still open would darken the strip and spoil the brightness check.
  ASSERT_TRUE(game->dialogs().open().empty());
  EXPECT_GT(StripLuma(), 80) << "the sand, not a strip";
}

TEST_F(AdsScene, ADevelopmentBuildFallsBackToLabelledTestAds) {
  Born({.dev = true});
  EXPECT_EQ(Shown()["banner"]["badge"], "TEST");
  EXPECT_EQ(Shown()["banner"]["title"], "Test ad");
  bool said = false;
  // Other toasts may come as well, so one match among them is enough.
  for (auto& t : EventsOf("toast")) said |= t["text"] == "Ads: no house ads published; showing test ads";
  EXPECT_TRUE(said) << "the development build's debug screen says where its ads come from";
}

TEST_F(AdsScene, OnlyWebAddressesOpenFromAnAd) {
  // The bad address goes to the first ad because that is the one the banner shows when it is
  // pressed.
  PublishTwo("javascript:alert(1)");
  Born();
  Run("press ad_banner");
  EXPECT_TRUE(OpenedUrls().empty());
}

TEST_F(AdsScene, AResetHidesTheBannerAndTheNewSceneShowsItAgainWithFreshAdapters) {
  PublishTwo();
  Born();
  // Forgets the first scene's banner events, so the one hide and one show counted below belong to
  // the reset.
  events.clear();
  Run("press menu\nrun 0.5\npress reset\nanswer yes\nrun 1");
  ASSERT_EQ(Reported("banner_hide"), 1u);
  EXPECT_EQ(Reported("banner_show"), 1u) << "the new scene's adapter shows it again";
  EXPECT_FALSE(Shown()["banner"].is_null());
  // Only the new scene's interstitial adapter hears that one was closed.
  while (!game->dialogs().open().empty()) game->dialogs().AnswerOldest(true);  // the new creature's
  W().FindObjectOfType<AdManager>()->maxInst->Show();
  Run("frames 2");
  // Cleared after the showing, so only loads caused by the closing count. Two would mean that the
  // old scene's adapter was still listening.
  events.clear();
  Run("key escape\nframes 2");
  EXPECT_EQ(Reported("interstitial_load"), 1u);
}

TEST_F(AdsScene, TheNetworkAdaptersPlacedInAScene) {
  PublishTwo();
  Born();
  events.clear();
  auto& banner = W().CreateObject("inline").AddComponent<IMobileBanner>();
  // Set before any frame runs, because the adapter takes up its spot during the frames that
  // follow; the dump then names "77" as the placement.
  banner.AnIMobileAdIds.spotId = "77";
  auto& full = W().CreateObject("full").AddComponent<IMobileInterstitial>();
  full.AnIMobileAdIds.spotId = "78";
  Run("frames 3");
  EXPECT_EQ(Reported("spot_register"), 2u);
  EXPECT_EQ(Reported("inline_show"), 1u);
  EXPECT_EQ(Shown()["inline"][0]["placement"], "77");
  // Only the first of the two calls changes anything, so a single visibility event is expected.
  banner.Hide();
  banner.Hide();  // not showing: nothing reaches the SDK
  EXPECT_EQ(Reported("inline_visibility"), 1u);
  full.Show();
  Run("frames 2");
  EXPECT_EQ(Reported("fullscreen_show"), 1u);
  Run("key escape\nframes 2");
  EXPECT_EQ(Reported("interstitial_load"), 0u) << "a network full-screen ad reloads nothing of the mediation's";
}

// Builds a native panel by hand and follows it frame by frame: hidden at creation, the request on
// the first frame, the answer on the second, then the title letter by letter.
TEST_F(AdsScene, ANativePanelAsksOnItsFirstFrameAndTypesItsTitle) {
  PublishTwo();
  Born();
  events.clear();
  GameObject& root = W().CreateObject("panel");
  GameObject& back = W().CreateObject("back");
  back.transform.SetParent(&root);
  auto& panel = root.AddComponent<IMobileNativeAd>(&back);
  EXPECT_FALSE(back.activeSelf()) << "hidden from its creation";
  // Pairs each object's name with the address of the panel's matching Text pointer, so the loop
  // can create the object and fill in the pointer. All hang under the back object and so appear
  // with it.
  for (auto [name, text] : {std::pair{"title", &panel.AdTitle}, {"description", &panel.AdDescription},
                            {"sponsored", &panel.AdSponcered}}) {
    GameObject& o = W().CreateObject(name);
    o.transform.SetParent(&back);
    *text = &o.AddComponent<Text>();
  }
  GameObject& image = W().CreateObject("image");
  image.transform.SetParent(&back);
  panel.AdImage = &image.AddComponent<RawImage>();
  panel.isUseTextEffect = true;
  // Leaves room for the whole title, which has 32 characters.
  panel.maxTitleLen = 40;
  Run("frames 1");
  EXPECT_EQ(Reported("native_request"), 1u) << "a delay of 0 asks on the first frame update";
  Run("frames 1");  // the answer, on the frame after
  ASSERT_TRUE(back.activeSelf());
  EXPECT_EQ(panel.AdTitle->text, "");
  // Each letter comes after more than 0.1 s of frame time: 7 frames of 1/60 s.
  Run("frames 7");
  EXPECT_EQ(panel.AdTitle->text, "T");
  // Two more letters at 7 frames each, so 21 frames in all have typed "Tid".
  Run("frames 14");
  EXPECT_EQ(panel.AdTitle->text, "Tid");
  // The test gave the image no Button, so the panel must have added it while filling in the ad.
  EXPECT_NE(image.GetComponent<Button>(), nullptr) << "the picture is the ad's click target";
}

}  // namespace
}  // namespace pelluvia::test
