// The application-wide constants: identifiers sent to the maker's server, addresses, and the texts
// in the language chosen when the table is first used in a launch.
#pragma once
#include <string>

#include "platform/System.h"

namespace pelluvia {

struct Define {
  bool DEBUG_MODE = false;
  std::string BUNDLE_VERSION;
  std::string APP_ID;
  std::string OS_NAME;
  std::string SERVER_NOTICE_ROOT_URL;
  std::string DEFAULT_SERVAER_PARAM;
  std::string SERVER_NOTICE_URL;
  std::string SERVER_ADTYPE_URL;
  std::string DATA_TRANSFER_GET_URL;
  std::string DATA_TRANSFER_ADD_URL;
  std::string OTHER_APPS_URL;
  std::string POLICY_URL;
  std::string IOS_STORE_ID;
  std::string IOS_STORE_URL;
  std::string AN_STORE_URL;
  std::string IMOBILE_PERTNER_ID;
  std::string IMOBILE_MEDIA_ID;
  std::string MEDIATION_SDK_KEY;
  // Ad unit ids of the mediation SDK and spot ids of the network SDK, per placement.
  std::string MAX_BANNER_AD_ID;
  std::string MAX_INTERSTITIAL_AD_ID;
  std::string IMOBILE_NATIVE_SPOT_ID;
  std::string IMOBILE_BANNER_SPOT_ID;
  std::string IMOBILE_INTERSTITIAL_SPOT_ID;
  std::string HOUSE_ADS_URL;  // the ad layer's list of house ads
  std::string ANALYTICS_PROPERTY_ID;    // the analytics property page views are reported to
  std::string ANALYTICS_COLLECTOR_URL;  // where they are posted (the maker's server by default)
  std::string DEFAULA_PLAYE_NAME;
  std::string APP_TITLE;
  std::string SHARE_TEXT;
  std::string SHARE_URL_TEXT;
  std::string REVIEW_DIALOG_TITLE;
  std::string REVIEW_DIALOG_BODY;
  std::string REVIEW_DIALOG_SELECT_TEXT_1;
  std::string REVIEW_DIALOG_SELECT_TEXT_2;
  std::string REVIEW_DIALOG_SELECT_TEXT_3;
  std::string NORMAL_DIALOG_SELECT_TEXT_1;
  std::string NORMAL_DIALOG_SELECT_TEXT_2;
  std::string NORMAL_DIALOG_SELECT_TEXT_3;
  std::string NOTIFICATION_CHANNEL;

  // The table of this launch, built on first use with the language given to UseLanguage (or, if
  // none was given, the environment's).
  static const Define& Instance();
  // Chooses the language of the next launch's table (the back end calls it at start-up).
  static void UseLanguage(SystemLanguage language);
  // Overrides the server root for this process (the --server flag); otherwise the environment's
  // PELLUVIA_SERVER_ROOT or the local server.
  static void UseServerRoot(const std::string& root);
  // Overrides the analytics collector for this process (the --analytics-collector flag); otherwise
  // the environment's PELLUVIA_ANALYTICS_COLLECTOR or the server root's "mp/collect".
  static void UseAnalyticsCollector(const std::string& url);
  // A table built for one language, for tests and for the launch table.
  static Define Build(SystemLanguage language);
};

}  // namespace pelluvia
