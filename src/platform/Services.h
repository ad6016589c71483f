// The platform services a world is given. The back end (desktop or headless) owns them; game code
// reaches them only through these interfaces. Services a back end does not offer stay null.
#pragma once

namespace pelluvia {

class IClock;
class IPreferences;
class ISystem;
class IDialogService;
class INotificationService;
class IAnalyticsClient;
class IMediationAds;
class INetworkAds;
class IAudioService;
class IPhysics;
class IEventSink;
class Toasts;
class IScreenCapture;
class IShareSheet;
class BackgroundWork;
namespace http {
class Client;
}

struct Services {
  IClock* clock = nullptr;
  IPreferences* prefs = nullptr;
  ISystem* system = nullptr;
  IDialogService* dialogs = nullptr;
  INotificationService* notifications = nullptr;
  IAnalyticsClient* analytics = nullptr;
  IMediationAds* ads = nullptr;        // the mediation ad SDK
  INetworkAds* networkAds = nullptr;  // the network ad SDK
  IAudioService* audio = nullptr;
  IPhysics* physics = nullptr;
  http::Client* http = nullptr;
  IEventSink* events = nullptr;
  Toasts* toasts = nullptr;  // short in-game messages that fade by themselves
  IScreenCapture* capture = nullptr;  // pictures of the drawn frame, and the app's data folder
  IShareSheet* share = nullptr;
  BackgroundWork* work = nullptr;  // jobs off the game thread, their results handed back between frames
};

}  // namespace pelluvia
