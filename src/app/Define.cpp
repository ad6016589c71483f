/*
 * Builds the table of constants and texts once and hands out references to it. The overrides live
 * in globals: each Use function stores its value and drops the table, and the next Instance call
 * builds a fresh one from the overrides, the environment and the built-in defaults, in that order.
 * Build fills a table without touching the shared one.
 */
#include "app/Define.h"

#include <cstdlib>
#include <memory>

namespace pelluvia {

namespace {
std::unique_ptr<Define> g_table;
std::unique_ptr<SystemLanguage> g_language;
std::string g_serverRoot;
std::string g_analyticsCollector;

// A variable that is set but empty counts as unset, so it cannot blank out an identifier or an
// address.
std::string Setting(const char* env, const char* fallback) {
  const char* v = std::getenv(env);
  return v && *v ? v : fallback;
}
}  // namespace

// The reference points into g_table, which each Use function destroys. Fetch it again after such a
// call instead of keeping it.
const Define& Define::Instance() {
  if (!g_table) g_table = std::make_unique<Define>(Build(g_language ? *g_language : LanguageFromEnvironment()));
  return *g_table;
}

void Define::UseLanguage(SystemLanguage language) {
  g_language = std::make_unique<SystemLanguage>(language);
  g_table.reset();
}

void Define::UseServerRoot(const std::string& root) {
  g_serverRoot = root;
  // Build appends page names straight to the root, so it has to end in a slash: "host" becomes
  // "host/" and then "host/adType_index". An empty root stays empty, which Build reads as no
  // override.
  if (!g_serverRoot.empty() && g_serverRoot.back() != '/') g_serverRoot += '/';
  g_table.reset();
}

void Define::UseAnalyticsCollector(const std::string& url) {
  g_analyticsCollector = url;
  g_table.reset();
}

// The order of the assignments matters, because later fields are joined from earlier ones: the
// identifiers come before the parameter string, and the server root and that string before the
// addresses that use them.
Define Define::Build(SystemLanguage language) {
  const bool ja = language == SystemLanguage::Japanese;
  Define d;
  d.DEBUG_MODE = false;
  d.BUNDLE_VERSION = "5.0";
  d.APP_ID = Setting("PELLUVIA_APP_ID", "pelluvia");
  d.OS_NAME = "android";
  d.SERVER_NOTICE_ROOT_URL = !g_serverRoot.empty() ? g_serverRoot : Setting("PELLUVIA_SERVER_ROOT", "http://127.0.0.1:8765/");
  // With the default APP_ID this gives "?appid=pelluvia&osname=android&version=5.0". It already
  // holds the question mark, so it must come last in an address.
  d.DEFAULT_SERVAER_PARAM = "?appid=" + d.APP_ID + "&osname=" + d.OS_NAME + "&version=" + d.BUNDLE_VERSION;
  d.SERVER_NOTICE_URL = d.SERVER_NOTICE_ROOT_URL + d.DEFAULT_SERVAER_PARAM;
  d.SERVER_ADTYPE_URL = d.SERVER_NOTICE_ROOT_URL + "adType_index" + d.DEFAULT_SERVAER_PARAM;
  d.DATA_TRANSFER_GET_URL = d.SERVER_NOTICE_ROOT_URL + "dataTransfer_get" + d.DEFAULT_SERVAER_PARAM;
  d.DATA_TRANSFER_ADD_URL = d.SERVER_NOTICE_ROOT_URL + "dataTransfer_add" + d.DEFAULT_SERVAER_PARAM;
  d.OTHER_APPS_URL = d.SERVER_NOTICE_ROOT_URL + "redirect_otherapps" + d.DEFAULT_SERVAER_PARAM;
  d.HOUSE_ADS_URL = d.SERVER_NOTICE_ROOT_URL + "houseAds_index" + d.DEFAULT_SERVAER_PARAM;
  d.ANALYTICS_PROPERTY_ID = Setting("PELLUVIA_ANALYTICS_PROPERTY_ID", "G-PELLUVIA01");
  // The fallback follows the server root, so moving the server moves the collector too. The
  // temporary string behind c_str() lives until the end of the statement, after Setting has copied
  // it.
  d.ANALYTICS_COLLECTOR_URL = !g_analyticsCollector.empty()
                                  ? g_analyticsCollector
                                  : Setting("PELLUVIA_ANALYTICS_COLLECTOR", (d.SERVER_NOTICE_ROOT_URL + "mp/collect").c_str());
  d.POLICY_URL = Setting("PELLUVIA_POLICY_URL", "https://pelluvia.example/privacy");
  d.IOS_STORE_ID = Setting("PELLUVIA_IOS_STORE_ID", "1234567890");
  // The parentheses limit the choice to the prefix. Without them the id would be joined to the
  // second prefix only, and the Japanese address would lack it.
  d.IOS_STORE_URL = (ja ? "https://apps.apple.com/jp/app/id" : "https://apps.apple.com/app/id") + d.IOS_STORE_ID;
  d.AN_STORE_URL = "https://play.google.com/store/apps/details?id=" +
                   Setting("PELLUVIA_ANDROID_PACKAGE", "com.pelluvia.jellyfish");
  d.IMOBILE_PERTNER_ID = Setting("PELLUVIA_NETWORK_PARTNER_ID", "12345");
  d.IMOBILE_MEDIA_ID = Setting("PELLUVIA_NETWORK_MEDIA_ID", "123456");
  d.MEDIATION_SDK_KEY = Setting("PELLUVIA_MEDIATION_SDK_KEY",
                                "PelluviaTestKey-0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456");
  d.MAX_BANNER_AD_ID = Setting("PELLUVIA_BANNER_AD_UNIT_ID", "5f2c9e81a0d34b17");
  d.MAX_INTERSTITIAL_AD_ID = Setting("PELLUVIA_INTERSTITIAL_AD_UNIT_ID", "a83d10c47e6b92f5");
  d.IMOBILE_NATIVE_SPOT_ID = Setting("PELLUVIA_NATIVE_SPOT_ID", "1804061");
  d.IMOBILE_BANNER_SPOT_ID = Setting("PELLUVIA_INLINE_SPOT_ID", "1804062");
  d.IMOBILE_INTERSTITIAL_SPOT_ID = Setting("PELLUVIA_FULLSCREEN_SPOT_ID", "1804063");
  d.DEFAULA_PLAYE_NAME = ja ? "クラゲ" : "Jellyfish";
  d.APP_TITLE = ja ? "ペルビア" : "Pelluvia";
  // AppManager::_takePicture replaces each "[p1]" with the creature's name, so a translation must
  // keep the marker exactly.
  d.SHARE_TEXT = ja ? "うちの[p1]がここまで大きくなりました。" : "See my [p1]";
  d.SHARE_URL_TEXT = "[iPhone] " + d.IOS_STORE_URL + "\n[Android] " + d.AN_STORE_URL;
  d.REVIEW_DIALOG_TITLE = ja ? "遊んでくれてありがとうございます！" : "Thank you for playing!";
  d.REVIEW_DIALOG_BODY = ja ? "もしこのアプリを気に入ったら、レビューを書いて応援していただけませんか？\n1分で終わります！"
                            : "If you enjoy playing this app, would you mind taking a moment to rate it?\n\n It won't "
                              "take more than a minute.";
  d.REVIEW_DIALOG_SELECT_TEXT_1 = ja ? "応援する" : "Rate It Now";
  d.REVIEW_DIALOG_SELECT_TEXT_2 = ja ? "断る" : "No thanks";
  d.REVIEW_DIALOG_SELECT_TEXT_3 = ja ? "閉じる" : "Close";
  d.NORMAL_DIALOG_SELECT_TEXT_1 = "OK";
  d.NORMAL_DIALOG_SELECT_TEXT_2 = ja ? "キャンセル" : "Cancel";
  d.NORMAL_DIALOG_SELECT_TEXT_3 = ja ? "閉じる" : "Close";
  d.NOTIFICATION_CHANNEL = "channel_0";
  return d;
}

}  // namespace pelluvia
