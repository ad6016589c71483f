// The headless back end's recording services: notifications and system.
#pragma once
#include <vector>

#include "platform/Events.h"
#include "platform/Notifications.h"
#include "platform/System.h"

namespace pelluvia {

class HeadlessNotifications : public INotificationService {
 public:
  explicit HeadlessNotifications(IEventSink* e) : events_(e) {}
  void RegisterChannel(const std::string& id, const std::string& name, const std::string& description) override;
  void CancelAll() override;
  void Schedule(const std::string& title, const std::string& text, double delaySeconds, const std::string& channel,
                int badge, const std::string& kind = "") override;
  struct Scheduled {
    std::string title, text, channel;
    double delay;
    std::string kind;
  };
  std::vector<Scheduled> pending;

 private:
  IEventSink* events_;
};

class HeadlessSystem : public ISystem {
 public:
  HeadlessSystem(IEventSink* e, SystemLanguage lang, bool dev) : events_(e), lang_(lang), dev_(dev) {}
  SystemLanguage language() const override { return lang_; }
  bool isDevelopmentBuild() const override { return dev_; }
  void OpenFile(const std::string& path) override;
  void SetClipboardText(const std::string& text) override;
  void Quit() override { quit = true; }
  // On the game's thread, once a frame: a back end's service finishes there what it started
  // elsewhere (the desktop's tells the player what could not be opened).
  virtual void Poll() {}
  bool quit = false;
  std::string clipboard;

 protected:
  void OpenWebAddress(const std::string& url) override;
  IEventSink* events() const { return events_; }

 private:
  IEventSink* events_;
  SystemLanguage lang_;
  bool dev_;
};

}  // namespace pelluvia
