// Sharing where there is no share sheet (the desktop, the headless game): the picture is copied
// into the player's Pictures folder under a dated name that never replaces an earlier picture,
// the text (and link) goes on the clipboard, the copy opens in the desktop's viewer, and a toast
// says where it went and that the text was copied. Each share is a "share" event. The copy is
// made off the game thread; the toast and the viewer follow on two later frames, so that no
// frame pays for the copy, the toast's first drawing and starting the viewer at once.
#pragma once
#include <string>

#include "platform/BackgroundWork.h"
#include "platform/Clock.h"
#include "platform/Events.h"
#include "platform/Share.h"
#include "platform/System.h"
#include "platform/Toasts.h"

namespace pelluvia {

class DesktopShare : public IShareSheet {
 public:
  DesktopShare(ISystem& system, Toasts& toasts, IEventSink* events, IClock& clock, BackgroundWork& work,
               std::string picturesFolder, SystemLanguage language)
      : system_(system), toasts_(toasts), events_(events), clock_(clock), work_(work),
        folder_(std::move(picturesFolder)), ja_(language == SystemLanguage::Japanese) {}

  void Share(const std::string& text, const std::string& link, const std::string& picturePath) override;
  const std::string& folder() const { return folder_; }

  // "pelluvia-2024-05-01-093012": the local time of `unixMicros`, `utcOffset` seconds from UTC.
  static std::string NameAt(int64_t unixMicros, int64_t utcOffsetSeconds);

 private:
  void Copied(const std::string& text, const std::string& link, const std::string& picturePath,
              const std::string& copy, const std::string& error);

  ISystem& system_;
  Toasts& toasts_;
  IEventSink* events_;
  IClock& clock_;
  BackgroundWork& work_;
  std::string folder_;
  bool ja_;
};

}  // namespace pelluvia
